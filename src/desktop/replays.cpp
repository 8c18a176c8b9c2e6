// replays.cpp - the desktop game's recordings: made for every run, tied to the board, listed,
// pruned and watched.
#include "desktop/replays.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "desktop/viewer.h"
#include "game.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/recording.h"

#ifndef TILTBLOX_VERSION
// Has to be a string literal, because recordThisRun() joins it to its neighbours at compile time.
#define TILTBLOX_VERSION "1.0"
#endif

namespace tiltblox::desktop {

namespace {

// Sizes in bytes handed to readSmallFile(); this one is 1,048,576.
constexpr size_t indexLimit = 1 << 20;
constexpr size_t boardLimit = 64 * 1024;
constexpr size_t savedGameLimit = 4096;
// recordingNames() compares the last 4 characters with this, so an extension of another length
// needs those numbers changed too.
constexpr const char* extension = ".tbr";

// Filled by recordThisRun() at the start and read by finishRecording() at the exit. The board and
// the saved game as they were before play are kept because only a comparison shows what this run
// added.
struct RunRecording {
    bool active = false;
    int keep = 100;
    std::string name;  // in replays/
    std::vector<std::string> boardBefore;
    std::string savedBefore;
    bool watching = false;
};
// At file scope because finishRecording(), as an atexit handler, can be given no arguments.
RunRecording run;

// A file that cannot be read comes back as an empty text, so callers treat a missing board, index
// or saved game like an empty one.
std::string readText(const std::string& name, size_t limit) {
    std::string content;
    std::string why;
    if (readSmallFile(name, content, limit, why) != FileState::readable) return "";
    return content;
}



// The leading zero (7 gives "07") keeps every stamp equally wide, so that names sort by time.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string recordingPath(const std::string& name) { return std::string(replaysFolder) + "/" + name; }

std::vector<std::string> recordingNames() {
    std::vector<std::string> names;
    for (const std::string& entry : os::folderEntries(replaysFolder)) {
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, extension) == 0) names.push_back(entry);
    }
    // The sorted place plus one is the number --replays prints and --watch takes, so both must go
    // through this function. Pruning an older recording shifts the numbers after it.
    std::sort(names.begin(), names.end());
    return names;
}

void finishRecording() {
    if (!run.active) return;
    // Cleared first, so a second call does nothing.
    run.active = false;
    capture::ended(true, 0);  // nothing when the game ended itself
    std::string score = numberToText(game.score);
    STRIP(score);
    capture::note("score=" + score + "\nlevel=" + std::to_string(game.level) + "\n");

    // The board's new entries and the saved game, if this run wrote one, lead here.
    const std::string indexBefore = readText(boardIndexFile, indexLimit);
    // Lines parseIndex() does not accept are lost here, which by itself makes the text differ
    // below and has the index written anew.
    std::vector<IndexLine> index = parseIndex(indexBefore);
    const std::string saved = readText(savedGameFile, savedGameLimit);
    const std::vector<std::string> boardAfter = boardLines(readText(scoreBoardFile, boardLimit));
    // A board the run made first holds the default entries, which no game earned.
    std::vector<std::string> before = run.boardBefore;
    // Adding them to the old board makes tieRun() see them as already there. A line that was there
    // before is then listed twice, which does no harm, as what is left over in the old board is
    // ignored.
    for (const std::string& line : boardAfter)
        if (entryOf(line).score == "0") before.push_back(line);
    // The saved game counts as this run's only when there is one now and its content differs from
    // that at the start; one merely left in place, or used up, changes no link.
    const std::vector<std::string> earned =
        tieRun(index, before, boardAfter, !saved.empty() && saved != run.savedBefore, run.name);
    // These notes belong in the recording itself, so they must be added before capture::stop().
    // listReplays() reads the initials back as the part before the first blank.
    for (const std::string& line : earned) {
        const Entry entry = entryOf(line);
        capture::note("entry=" + entry.initials + " " + entry.score + " " + entry.level + "\n");
    }
    capture::stop();
    if (indexText(index) != indexBefore) writeFileSafely(boardIndexFile, indexText(index));

    // Gathered after tieRun(), so a recording that has just earned an entry or holds the saved
    // game is spared. An untied one may go at once when keep is 0.
    std::vector<std::string> tied;
    for (const IndexLine& line : index) tied.push_back(line.recording);
    for (const std::string& name : recordingsToPrune(recordingNames(), tied, run.keep)) os::removeFile(recordingPath(name));
}

// The recording a saved game came from, so that the run resuming it links back to it.
std::string savedGameRecording() {
    // The index keeps its "saved" line after the saved game is gone, so the file is checked first;
    // otherwise a fresh game would be noted as a continuation.
    if (readText(savedGameFile, savedGameLimit).empty()) return "";
    for (const IndexLine& line : parseIndex(readText(boardIndexFile, indexLimit)))
        if (line.what == "saved") return line.recording;
    return "";
}

std::string lengthText(uint64_t ticks) {
    // A tick is 65536 counts of the PC timer's 1193182 a second, about 18.2 ticks a second.
    // Multiplying first keeps the precision: 1092 ticks give 59 seconds, "0:59", and 1093 give 60,
    // "1:00".
    const uint64_t seconds = ticks * 65536 / 1193182;
    return std::to_string(seconds / 60) + ":" + twoDigits(static_cast<int>(seconds % 60));
}

}  // namespace




// Any failure here is told on stderr and leaves the game to be played unrecorded.
void recordThisRun(int keep) {
    std::string why;
    if (!os::makeFolders(replaysFolder, why)) {
        std::fprintf(stderr, "tiltblox: cannot keep recordings in %s/: %s; this run is not recorded\n", replaysFolder,
                     why.c_str());
        return;
    }
    // Read once, so the file's name and its "made" note cannot disagree by a second.
    const os::LocalTime now = os::localTimeAt(std::time(nullptr));
    const std::string stamp = std::to_string(now.year) + twoDigits(now.month) + twoDigits(now.day) + "-" +
                              twoDigits(now.hour) + twoDigits(now.minute) + twoDigits(now.second);
    std::FILE* file = nullptr;
    std::string name;
    // Two games started in the same second would want the same name, so the second tries "-2", and
    // so on up to "-99".
    for (int n = 1; n < 100 && file == nullptr; ++n) {
        name = stamp + (n > 1 ? "-" + std::to_string(n) : "") + extension;
        bool exists = false;
        // Creating exclusively claims the name, so another running game cannot take it as well.
        // Only a name already in use is worth another try; any other failure ends the loop.
        const os::FileHandle handle = os::createExclusive(recordingPath(name), exists);
        if (handle == os::noFile) {
            if (!exists) break;
            continue;
        }
        os::closeFile(handle);
        // Opened again because capture writes through a FILE. Should this fail, file stays null
        // and the next name is tried.
        file = os::openForWriting(recordingPath(name));
    }
    if (file == nullptr) {
        std::fprintf(stderr, "tiltblox: cannot write a recording into %s/; this run is not recorded\n", replaysFolder);
        return;
    }
    run = RunRecording{};
    run.keep = keep;
    run.name = name;
    // Both have to be read before the game starts, which may change them.
    run.boardBefore = boardLines(readText(scoreBoardFile, boardLimit));
    run.savedBefore = readText(savedGameFile, savedGameLimit);
    std::string notes = "made=" + std::to_string(now.year) + "-" + twoDigits(now.month) + "-" + twoDigits(now.day) +
                        " " + twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second) +
                        "\nprogram=tiltblox " TILTBLOX_VERSION "\n";
    // Looked up now, while the saved game that this run may resume is still there.
    const std::string follows = savedGameRecording();
    if (!follows.empty()) notes += "follows=" + follows + "\n";
    if (!capture::startRecording(file, notes)) {
        std::fprintf(stderr, "tiltblox: cannot write the recording %s; this run is not recorded\n",
                     recordingPath(name).c_str());
        return;
    }
    // Set only once capture has accepted the file, so finishRecording() never works on a run that
    // was not recorded.
    run.active = true;
    // Runs on a return from main as well as on std::exit. Registered after run was constructed,
    // the handler is called before run is destroyed.
    std::atexit(finishRecording);
}

int listReplays() {
    const std::vector<std::string> names = recordingNames();
    if (names.empty()) {
        std::printf("no recordings in %s/\n", replaysFolder);
        return 0;
    }
    std::map<std::string, int> rankOf;  // recording -> board rank
    const std::vector<std::string> board = boardLines(readText(scoreBoardFile, boardLimit));
    // Index lines hold board lines in hex, so each board line is turned into hex for the
    // comparison; its place plus one is the rank shown.
    for (const IndexLine& line : parseIndex(readText(boardIndexFile, indexLimit))) {
        if (line.what != "entry") continue;
        for (size_t rank = 0; rank < board.size(); ++rank)
            if (hexOf(board[rank]) == line.boardLine) rankOf[line.recording] = static_cast<int>(rank) + 1;
    }
    std::printf("%4s  %-19s  %8s  %5s  %-8s  %7s  %s\n", "N", "date", "score", "level", "initials", "length", "board");
    for (size_t i = 0; i < names.size(); ++i) {
        std::string bytes;
        std::string why;
        readSmallFile(recordingPath(names[i]), bytes, recording::fileLimit, why);
        recording::Summary summary;
        std::string error;
        // A recording that cannot be summarized still takes its line and number, so the numbers
        // stay those --watch counts by.
        if (!recording::summarize(bytes, summary, error)) {
            std::printf("%4zu  %s: %s\n", i + 1, names[i].c_str(), error.c_str());
            continue;
        }
        const std::string entry = recording::noteValue(summary.notes, "entry");
        const std::string initials = entry.substr(0, entry.find(' '));
        const auto rank = rankOf.find(names[i]);
        // "(cut)" marks a recording whose summary has no proper end.
        const std::string length = lengthText(summary.ticks) + (summary.ended ? "" : " (cut)");
        const std::string follows = recording::noteValue(summary.notes, "follows");
        std::printf("%4zu  %-19s  %8s  %5s  %-8s  %7s  %s%s\n", i + 1, recording::noteValue(summary.notes, "made").c_str(),
                    recording::noteValue(summary.notes, "score").c_str(),
                    recording::noteValue(summary.notes, "level").c_str(), initials.c_str(), length.c_str(),
                    rank == rankOf.end() ? "-" : ("#" + std::to_string(rank->second)).c_str(),
                    follows.empty() ? "" : ("  (resumes " + follows + ")").c_str());
    }
    return 0;
}

namespace {

// The bytes are kept for the whole run because watchAgain() needs them after the current folder
// has changed, when a relative path would no longer lead to the file.
struct Watch {
    std::string bytes;
    std::string folder;  // the replay's own folder, removed at the end
};
Watch watch;

void removeWatchFolder() {
    if (watch.folder.empty()) return;
    // Told at the exit, when the replay is over and the verdict is final.
    const capture::Verdict& verdict = capture::verdict();
    if (verdict.state == capture::Verdict::astray)
        std::printf("tiltblox: the recording went astray at tick %llu: %s\n",
                    static_cast<unsigned long long>(verdict.tick), verdict.why.c_str());
    std::error_code error;
    // Leaves the folder first, since Windows does not remove a folder that is some process's
    // current one.
    std::filesystem::current_path(std::filesystem::temp_directory_path(error), error);
    std::filesystem::remove_all(std::filesystem::path(std::u8string(watch.folder.begin(), watch.folder.end())), error);
}

// The names are relative to the current folder, so this may run only after watchReplay() has moved
// into the replay's own; in the game's folder it would delete the player's saved game and board.
void clearReplayFiles() {
    for (const char* name : {savedGameFile, scoreBoardFile, restartMarkerFile}) os::removeFile(name);
}


}  // namespace

void watchReplay(const std::string& which) {
    std::string path = which;
    // Up to eight digits count as a number, which fits a long everywhere. A file whose name is
    // only digits can be reached as "./12".
    const bool number = !which.empty() && which.size() < 9 && which.find_first_not_of("0123456789") == std::string::npos;
    if (number) {
        const std::vector<std::string> names = recordingNames();
        const size_t n = static_cast<size_t>(std::atol(which.c_str()));
        if (n < 1 || n > names.size()) {
            std::fprintf(stderr, "tiltblox: there is no recording number %s (tiltblox --replays lists them)\n", which.c_str());
            std::exit(1);
        }
        path = recordingPath(names[n - 1]);
    }
    std::string why;
    if (readSmallFile(capture::namesFolder(path) ? path : "./" + path, watch.bytes, recording::fileLimit, why) !=
        FileState::readable) {
        std::fprintf(stderr, "tiltblox: cannot read the recording %s: %s\n", path.c_str(), why.c_str());
        std::exit(1);
    }
    std::string error;
    // Done before any folder is made, so a bad recording exits with nothing to remove.
    if (!capture::startReplay(watch.bytes, error)) {
        std::fprintf(stderr, "tiltblox: %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    // The replay writes its board and saved game where the player's own stay untouched: in a
    // folder of its own, with the pictures of the game's folder.
    std::error_code fault;
    // The process number gives each watching game a folder of its own. One left behind under the
    // same number is emptied first, so that no old board or saved game reaches the replay.
    const std::filesystem::path folder = std::filesystem::temp_directory_path(fault) /
                                         ("tiltblox-watch-" + std::to_string(os::processNumber()));
    std::filesystem::remove_all(folder, fault);
    std::filesystem::create_directories(folder, fault);
    for (const char* picture : {gamePictureFile, titlePictureFile})
        std::filesystem::copy_file(picture, folder / picture, fault);
    // In UTF-8, as every name crosses the operating system's seam (string() would take
    // Windows' ANSI code page and lose a letter such as the Ł of a player's folder).
    const std::u8string name = folder.u8string();
    const std::string utf8Folder(name.begin(), name.end());
    if (!os::changeFolder(utf8Folder, why)) {
        std::fprintf(stderr, "tiltblox: cannot make a folder to watch the recording in: %s\n", why.c_str());
        std::exit(1);
    }
    // Set only after the move has succeeded; while it is empty, removeWatchFolder() does nothing.
    watch.folder = utf8Folder;
    run.watching = true;
    startViewer();
    std::atexit(removeWatchFolder);
}

// Called by main between two runs of programEntry(), after WatchAgain has unwound the first. Files
// and state go back to a fresh start before the replay begins, or the second showing would meet
// what the first left. The error is not looked at, as watchReplay() has already had the same bytes
// accepted.
void watchAgain() {
    clearReplayFiles();
    resetGameState();
    resetPlatformState();
    std::string error;
    capture::startReplay(watch.bytes, error);
    window::restartClock();
}

bool watchingReplay() { return run.watching; }

}  // namespace tiltblox::desktop
