// webrecord.cpp - the page's recordings: every run recorded in memory and handed to the page
// to keep (its storage, beside the game's files), each new board entry tied to the run that
// earned it in the index beside the board, as on the desktop; and a recording the page hands
// over watched instead of a run.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "desktop/replays.h"
#include "game.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/recording.h"
#include "platform/web/webinternal.h"

namespace tiltblox::web {

namespace {

constexpr const char* watchFile = "/watch.tbr";  // put there by the page to watch it
constexpr size_t smallLimit = 1 << 20;

struct WebRun {
    bool recording = false;
    std::string name;
    std::vector<std::string> boardBefore;
    std::string savedBefore;
    std::string watchError;
};
WebRun run;

// A file of the game's folder (or the page's), read past the game's own doors: these reads
// are the page's, not the game's answers.
std::string readPlain(const char* name, size_t limit) {
    std::string content;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return content;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && content.size() < limit) content.append(buffer, got);
    std::fclose(file);
    return content.size() > limit ? std::string() : content;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string lengthText(uint64_t ticks) {
    const uint64_t seconds = ticks * 65536 / 1193182;
    return std::to_string(seconds / 60) + ":" + twoDigits(static_cast<int>(seconds % 60));
}

void noteProgress() {
    std::string score = numberToText(game.score);
    STRIP(score);
    capture::note("score=" + score + "\nlevel=" + std::to_string(game.level) + "\n");
}

}  // namespace

bool startWebRun() {
    std::FILE* watched = std::fopen(watchFile, "rb");
    if (watched != nullptr) {
        std::fclose(watched);
        const std::string bytes = readPlain(watchFile, recording::fileLimit);
        std::remove(watchFile);
        std::string error;
        if (!capture::startReplay(bytes, error)) {
            run.watchError = error;
            return false;
        }
        return true;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string date = std::to_string(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" +
                             twoDigits(local.tm_mday);
    const std::string time = twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec);
    run = WebRun{};
    run.name = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "-" + time.substr(0, 2) + time.substr(3, 2) +
               time.substr(6, 2) + "-" + std::to_string(static_cast<unsigned>(emscripten_get_now()) % 1000) + ".tbr";
    run.boardBefore = desktop::boardLines(readPlain(scoreBoardFile, smallLimit));
    run.savedBefore = readPlain(savedGameFile, smallLimit);
    std::string notes = "made=" + date + " " + time + "\nprogram=tiltblox web page\n";
    for (const desktop::IndexLine& line : desktop::parseIndex(readPlain(desktop::boardIndexFile, smallLimit)))
        if (line.what == "saved" && !run.savedBefore.empty()) notes += "follows=" + line.recording + "\n";
    run.recording = capture::startRecording(nullptr, notes);
    return true;
}

// The game wrote a file: what it earned is noted in the recording and tied in the index,
// which the page then keeps with the game's files.
void runWroteFiles() {
    if (!run.recording || !capture::recordingNow()) return;
    noteProgress();
    const std::string indexBefore = readPlain(desktop::boardIndexFile, smallLimit);
    std::vector<desktop::IndexLine> index = desktop::parseIndex(indexBefore);
    const std::string saved = readPlain(savedGameFile, smallLimit);
    const std::vector<std::string> boardAfter = desktop::boardLines(readPlain(scoreBoardFile, smallLimit));
    // A board the run made first holds the default entries, which no game earned.
    std::vector<std::string> before = run.boardBefore;
    for (const std::string& line : boardAfter)
        if (desktop::entryOf(line).score == "0") before.push_back(line);
    const std::vector<std::string> earned =
        desktop::tieRun(index, before, boardAfter, !saved.empty() && saved != run.savedBefore, run.name);
    for (const std::string& line : earned) {
        const desktop::Entry entry = desktop::entryOf(line);
        capture::note("entry=" + entry.initials + " " + entry.score + " " + entry.level + "\n");
    }
    run.boardBefore = boardAfter;
    run.savedBefore = saved;
    const std::string text = desktop::indexText(index);
    if (text == indexBefore) return;
    if (std::FILE* file = std::fopen(desktop::boardIndexFile, "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

void runEnded() {
    if (run.recording) noteProgress();
}

}  // namespace tiltblox::web

// ---------------------------------------------------------------- called by the page

namespace {

std::string answer;  // the last text handed to the page

}  // namespace

extern "C" {

// This run's recording as it stands (the page keeps it under its name).
EMSCRIPTEN_KEEPALIVE const char* tb_recording_name() {
    answer = tiltblox::web::run.recording ? tiltblox::web::run.name : "";
    return answer.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tb_recording_data() {
    return tiltblox::web::run.recording ? tiltblox::capture::recordedBytes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int tb_recording_size() {
    return tiltblox::web::run.recording ? static_cast<int>(tiltblox::capture::recordedBytes().size()) : 0;
}

// Why the recording handed over to watch could not be ("" when it is watched).
EMSCRIPTEN_KEEPALIVE const char* tb_watch_error() {
    using tiltblox::capture::Verdict;
    const Verdict& verdict = tiltblox::capture::verdict();
    answer = tiltblox::web::run.watchError;
    if (answer.empty() && (verdict.state == Verdict::astray || verdict.state == Verdict::cut))
        answer = "at tick " + std::to_string(verdict.tick) + " " + verdict.why;
    return answer.c_str();
}

// Of the kept recordings (names, one a line), those that go when `keep` stay: the oldest
// first, never one a board entry or the saved game is tied to (the index in the folder).
EMSCRIPTEN_KEEPALIVE const char* tb_recordings_to_prune(const char* names, int keep) {
    using namespace tiltblox;
    std::vector<std::string> list = desktop::boardLines(std::string("\n") + (names ? names : ""));
    std::vector<std::string> tied;
    for (const desktop::IndexLine& line : desktop::parseIndex(web::readPlain(desktop::boardIndexFile, web::smallLimit)))
        tied.push_back(line.recording);
    answer.clear();
    for (const std::string& name : desktop::recordingsToPrune(list, tied, keep)) answer += name + "\n";
    return answer.c_str();
}

// What a recording holds, as key=value lines (made, score, level, initials, length, entry,
// follows), or one line "error=..." for bytes that are not a recording this program reads.
EMSCRIPTEN_KEEPALIVE const char* tb_recording_summary(const char* bytes, int size) {
    using namespace tiltblox;
    recording::Summary summary;
    std::string error;
    if (size < 0 || static_cast<size_t>(size) > recording::fileLimit) {
        answer = "error=the file is larger than any recording\n";
        return answer.c_str();
    }
    if (!recording::summarize(std::string(bytes, static_cast<size_t>(size)), summary, error)) {
        answer = "error=" + error + "\n";
        return answer.c_str();
    }
    // The board's fields as the board shows them, without the blanks they are stored with.
    std::string entry;
    for (const char c : recording::noteValue(summary.notes, "entry"))
        if (c != ' ' || (!entry.empty() && entry.back() != ' ')) entry += c;
    if (!entry.empty() && entry.back() == ' ') entry.pop_back();
    answer.clear();
    for (const char* key : {"made", "score", "level", "follows"}) answer += std::string(key) + "=" + recording::noteValue(summary.notes, key) + "\n";
    answer += "initials=" + entry.substr(0, entry.find(' ')) + "\n";
    answer += "entry=" + entry + "\n";
    answer += "ticks=" + std::to_string(summary.ticks) + "\n";
    answer += "length=" + web::lengthText(summary.ticks) + (summary.ended ? "" : " (cut)") + "\n";
    return answer.c_str();
}

}  // extern "C"
