// soak.cpp - tiltblox-soak: a seeded random player that plays whole games on the headless
// machine, from the title to the play-again question and again, with the game's files in a
// scratch folder; checks that every game ends and that the files stay readable by the game.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sim/scenario.h"
#include "textcheck.h"

namespace {

using namespace tiltblox;
using namespace tiltblox::reliability;
namespace fs = std::filesystem;

// The defaults quoted in this text, 20000 and 300, are the initial values of playTicks and
// hangSeconds in main, so the two places must change together.
const char* const usage =
    "usage: tiltblox-soak [--games N] [--seed S] [--play-ticks T] [--hang-seconds S]\n"
    "                     [--folder DIR] [--quiet]\n"
    "  Plays N whole games with random keys (each run of the program ends with N at the\n"
    "  play-again question; Y there starts another game in the same run). A run gets at\n"
    "  most T ticks of random play (default 20000) and then keys that quit; one that does\n"
    "  not reach the program exit in time is a failure, as is one that takes more than S\n"
    "  seconds of real time (default 300).\n";

// ---------------------------------------------------------------- random numbers

struct Random {
    // The state moves on by an odd constant at each draw and the output is a scramble of it, so a
    // start value of zero works as well as any other. The whole soak draws from one such state.
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above zero because it is the divisor. The remainder slightly favours low results,
    // which does not matter for the small n used here.
    int upTo(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }  // 0..n-1
};

// ---------------------------------------------------------------- the key stream

std::string randomKey(Random& random) {
    // Q is left out of this table, since at the weight of the other keys it would cut most games
    // short; it gets its own rare draw below.
    static const char* const gameKeys[] = {"P", "p", "S", "s", "C", "c", "Y", "y", "N", "n",
                                           "L", "l", "D", "d", "E", "e", "enter", "space"};
    static const char* const colourKeys[] = {"P", "Y", "G", "B", "R", "p", "y", "g", "b", "r"};
    static const char* const namedNoise[] = {"up", "down", "escape", "backspace", "kp4", "kp5", "kp6"};
    // One draw out of 100 picks the class of key, and each test below takes the band from the
    // previous limit up to its own: 40 in 100 are arrows, 10 space, 5 the S key, 17 game keys, 8
    // colours, 8 letters or digits, 6 named noise and 6 printable characters.
    const int kind = random.upTo(100);
    if (kind < 40) return random.upTo(2) == 0 ? "left" : "right";
    if (kind < 50) return "space";
    if (kind < 55) return random.upTo(2) == 0 ? "S" : "s";  // sound in play, a save between levels
    if (kind < 72) {
        // One in 60 of a 17 percent band is about 0.3 percent of all keys. The letter and
        // printable bands below can still give a Q as well.
        if (random.upTo(60) == 0) return random.upTo(2) == 0 ? "Q" : "q";  // quitting now and then
        return gameKeys[random.upTo(sizeof gameKeys / sizeof *gameKeys)];
    }
    if (kind < 80) return colourKeys[random.upTo(sizeof colourKeys / sizeof *colourKeys)];
    if (kind < 88) return std::string(1, static_cast<char>(random.upTo(2) == 0 ? 'A' + random.upTo(26) : '0' + random.upTo(10)));
    if (kind < 94) return namedNoise[random.upTo(sizeof namedNoise / sizeof *namedNoise)];
    // 33 plus 0 to 93 gives 33 to 126, the printable characters without the blank.
    return std::string(1, static_cast<char>(33 + random.upTo(94)));  // any printable key
}

// Random play for about playTicks ticks, then a steady cycle of keys that quits whatever
// screen is up: Q asks, Y confirms, Return ends the initials, N declines another game, D
// declines a saved game.
std::string keyScript(Random& random, uint64_t playTicks) {
    // Each script line is a gap in ticks and a key name. The gap counts from the key before, so
    // tick adds the gaps up to know how far the script has come.
    std::string script;
    uint64_t tick = 0;
    while (tick < playTicks) {
        // One key in eight follows with no gap, so that two keys fall on the same tick. The others
        // come after 1 to 25 ticks, or, one time in four, after 1 to 120, which mixes quick typing
        // with pauses.
        const int gap = random.upTo(8) == 0 ? 0 : 1 + random.upTo(random.upTo(4) == 0 ? 120 : 25);
        tick += static_cast<uint64_t>(gap);
        const std::string key = randomKey(random);
        script += "+" + std::to_string(gap) + " " + key + "\n";
        // A player who has just guessed a colour often wants to save at the next-level prompt.
        if (key.size() == 1 && std::strchr("PYGBRpygbr", key[0]) != nullptr && random.upTo(3) == 0) {
            const int wait = 100 + random.upTo(300);
            // The wait counts as play time. As the loop tests tick only at its top, the last pair
            // of keys can land up to 518 ticks past playTicks (one tick short, then 120 and 399
            // more), and the stop tick set in main has to leave room for that.
            tick += static_cast<uint64_t>(wait);
            script += "+" + std::to_string(wait) + " s\n";
        }
    }
    static const char* const ending[] = {"q", "y", "enter", "n", "d"};
    // 600 keys make 120 rounds of the five, 3 to 20 ticks apart. Many rounds are needed because
    // nothing here knows which screen is up, and a key that does not suit it is spent.
    for (int k = 0; k < 600; ++k) script += "+" + std::to_string(3 + random.upTo(18)) + " " + ending[k % 5] + "\n";
    return script;
}

// ---------------------------------------------------------------- the files afterwards

std::string readRaw(const std::string& name) {
    // A file that is missing or cannot be opened gives an empty string, which both parsers below
    // refuse, so callers need no separate error path.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// This writes the file in place instead of renaming one over it, so countWrites, which looks only
// at renames, does not take it for a write by the game.
void writeRaw(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

// The fields stay as decoded text, so that checkFiles can compare entries character by character
// without any rounding.
struct BoardEntry {
    std::string initials, level, score;
};

// The five entries of a board file as the game writes it; false and a reason otherwise.
bool parseBoard(const std::string& content, std::vector<BoardEntry>& entries, std::string& why) {
    std::vector<std::string> lines = splitAt(content, "\r\n");
    // A header and five entries, each ended by CR LF, split into seven pieces with the last one
    // empty. A file cut short or without its final line end fails here. The comma expression sets
    // the reason and returns false in one statement.
    if (lines.size() != 7 || !lines[6].empty()) return why = "not six CR LF lines", false;
    if (splitAt(lines[0], ",").size() != 4) return why = "a header without four fields", false;
    entries.clear();
    // Starting at infinity lets the first entry pass the order test whatever its score.
    double previous = INFINITY;
    for (int rank = 1; rank <= 5; ++rank) {
        std::vector<std::string> fields = splitAt(lines[rank], ",");
        if (fields.size() != 3) return why = "entry " + std::to_string(rank) + " without three fields", false;
        // The line is split while still scrambled, and then each field is decoded on its own.
        BoardEntry entry{unscrambled(fields[0]), unscrambled(fields[1]), unscrambled(fields[2])};
        // One leading blank is dropped, from the level only, so \" 12\" is checked and kept as
        // \"12\".
        if (!entry.level.empty() && entry.level[0] == ' ') entry.level.erase(0, 1);
        if (entry.initials.size() != 3 || !digitsOnly(entry.level) || !digitsOnly(entry.score))
            return why = "entry " + std::to_string(rank) + " malformed", false;
        const double value = std::strtod(entry.score.c_str(), nullptr);
        // Equal scores are in order: 500, 500, 300 passes, while 300, 500 does not.
        if (value > previous) return why = "scores out of order", false;
        previous = value;
        entries.push_back(entry);
    }
    return true;
}

// Three lines of number text as the saved game is written.
bool parseSavedGame(const std::string& content, double values[3]) {
    std::vector<std::string> lines = splitAt(content, "\r\n");
    // Three lines, each ended by CR LF, give four pieces with an empty last one.
    if (lines.size() != 4 || !lines[3].empty()) return false;
    for (int i = 0; i < 3; ++i) {
        const std::string& line = lines[i];
        // Each number stands between two blanks, so the shortest line has three characters. The
        // size test must come first: it keeps front and back off an empty line and the length for
        // substr below from wrapping round.
        if (line.size() < 3 || line.front() != ' ' || line.back() != ' ') return false;
        // For \" 450 \" the size is 5, and three characters from position 1 give \"450\".
        const std::string digits = line.substr(1, line.size() - 2);
        if (!digitsOnly(digits)) return false;
        values[i] = std::strtod(digits.c_str(), nullptr);
    }
    return true;
}

// Runs a game routine on a fresh play field with keys given at the key waits; the reason
// the machine stopped, or "" when the routine returned.
template <typename Routine>
std::string withGameScreen(const std::string& keys, Routine routine) {
    // The machine and the game state start afresh for each check, so nothing from the run just
    // played leaks in. A routine that needs its own game values must therefore set them itself,
    // after this point.
    headless::reset();
    resetGameState();
    enterGraphicsMode();
    preparePlayField();
    std::vector<headless::ScriptKey> script;
    // Each character becomes one key handed over at a key wait, not at a set tick. The cast keeps
    // characters above 127 from turning negative.
    for (char c : keys) script.push_back({headless::ScriptKey::When::atWait, 0, static_cast<unsigned char>(c), 0});
    headless::setKeys(script);
    // The headless machine ends a routine from inside by throwing Stop, and its reason goes to the
    // caller. Which result is good depends on the routine: loading a game must return, giving
    // \"\", while the board after a game must stop with \"exit\".
    try {
        routine();
    } catch (const headless::Stop& stop) {
        return stop.reason;
    }
    return "";
}

// The files the games left, re-opened through the game's own readers. "" when all is well.
std::string checkFiles() {
    // The folder searched is the current one, which main has made the scratch folder before the
    // first run.
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) return "a temporary file was left: " + name;
        if (name == restartMarkerFile) return "the restart marker outlived the run";
    }

    // Random play need not have saved a game or filled a board, so a file that does not exist is
    // skipped and is no fault.
    if (fileExists(savedGameFile)) {
        const std::string content = readRaw(savedGameFile);
        double values[3];
        if (!parseSavedGame(content, values)) return "the saved game is not three number lines";
        const std::string stopped = withGameScreen("l", [] {
            selectTextPage(page1Start);
            offerSavedGame();
        });
        if (!stopped.empty()) return "loading the saved game stopped (" + stopped + ")";
        // The values are compared exactly, with no tolerance, against what parseSavedGame read
        // from the same text.
        if (game.level != values[0] || game.score != values[1] || game.bonusBase != values[2])
            return "the saved game did not load what it holds";
        if (readRaw(savedGameFile) != content) return "loading the saved game changed it";
    }

    if (fileExists(scoreBoardFile)) {
        const std::string content = readRaw(scoreBoardFile);
        std::vector<BoardEntry> before;
        std::string why;
        if (!parseBoard(content, before, why)) return "the score board is damaged: " + why;
        // A score above every other puts ZZZ first; the old first four must follow unchanged,
        // which they can only do if the game read them all.
        const std::string stopped = withGameScreen("ZZZxn", [] {
            // These are set inside the routine because withGameScreen resets the game state just
            // before calling it. 1e15 is a whole number that a double holds exactly.
            game.boardMode = 1;
            game.score = 1e15;
            game.level = 1;
            game.soundOff = 1;
            showScoreBoardAfterGame();
        });
        std::vector<BoardEntry> after;
        const bool readable = parseBoard(readRaw(scoreBoardFile), after, why);
        // The board goes back before any of the tests below can return, so a failed check does not
        // leave the ZZZ entry behind for later runs.
        writeRaw(scoreBoardFile, content);  // the games' own board goes back for the next run
        if (stopped != "exit") return "the board after a game did not end at the exit (" + stopped + ")";
        if (!readable) return "the board written over the games' board is damaged: " + why;
        if (after[0].initials != "ZZZ") return "the new best score is not first on the board";
        // Ties may change places as the new entry is sorted in; the scores cannot.
        std::vector<std::string> left;
        // All five old entries are listed, also the one that drops off. With old scores ending in
        // 300, 300, either of the two may hold the last place afterwards.
        for (const BoardEntry& entry : before) left.push_back(entry.initials + "," + entry.level + "," + entry.score);
        // The new entry pushes the old ones down one place, so after[1] is held against before[0]
        // and after[4] against before[3]. Both boards passed parseBoard and so have five entries.
        for (int rank = 1; rank < 5; ++rank) {
            const BoardEntry& a = after[rank];
            if (a.score != before[rank - 1].score)
                return "board score " + std::to_string(rank) + " did not read back: " + before[rank - 1].score +
                       " became " + a.score;
            bool found = false;
            for (std::string& entry : left) {
                if (!found && entry == a.initials + "," + a.level + "," + a.score) {
                    // A matched entry is blanked so that it can account for one place only; two
                    // equal entries on the new board need two on the old. A blank never matches,
                    // since the text looked for contains commas.
                    entry.clear();
                    found = true;
                }
            }
            if (!found) return "board entry {" + a.initials + "," + a.level + "," + a.score + "} was not on the board before";
        }
    }
    return "";
}

// ---------------------------------------------------------------- counting games

// Another game started inside a run is seen as the restart marker being written; saves and
// board rewrites are counted the same way.
struct Writes {
    int restarts = 0;
    int saves = 0;
    int boards = 0;
};

Writes countWrites(int watch) {
    Writes writes;
    // The events are read in place through a pointer into the buffer, hence the alignment.
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        // The watch does not block, so read fails once the queue is empty and the loop ends. Each
        // call thus returns what came in since the call before and leaves the queue empty.
        if (got <= 0) return writes;
        for (ssize_t pos = 0; pos < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            // Only a file renamed into place counts. The watch also reports files closed after
            // writing, and those are passed over here, so one save is not counted twice.
            if (event->len > 0 && (event->mask & IN_MOVED_TO) != 0) {
                if (std::strcmp(event->name, restartMarkerFile) == 0) ++writes.restarts;
                if (std::strcmp(event->name, savedGameFile) == 0) ++writes.saves;
                if (std::strcmp(event->name, scoreBoardFile) == 0) ++writes.boards;
            }
            // Events vary in length: the name after the fixed part takes len bytes, padding
            // included.
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// The second field of statm is the resident size in pages; with pages of 4096 bytes, 2500 pages
// give 10000 KB. If the file cannot be read the result is 0.
long residentKB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A signal handler may interrupt the program anywhere, so it uses just write and _exit, which are
// allowed there. No destructors or clean-up run, and a scratch folder made by main stays on disk.
void onHang(int) {
    const char message[] = "tiltblox-soak: a run took longer than its time limit: hang\n";
    [[maybe_unused]] ssize_t written = ::write(2, message, sizeof message - 1);
    ::_exit(3);
}

bool parseCount(const char* text, uint64_t& value) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure. The test below also refuses empty text and trailing characters, as in
    // \"20x\".
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

// The exit status is 0 when no run failed, 1 when at least one did and 2 for bad arguments or a
// failed set-up; onHang ends the program with 3.
int main(int argc, char** argv) {
    uint64_t games = 20, seed = 1, playTicks = 20000, hangSeconds = 300;
    std::string folder;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quiet") {
            quiet = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Every option past this point takes a value, so one that stands last is a usage error.
        if (i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--games") ok = parseCount(value, games) && games > 0;
        else if (option == "--seed") ok = parseCount(value, seed);
        else if (option == "--play-ticks") ok = parseCount(value, playTicks);
        else if (option == "--hang-seconds") ok = parseCount(value, hangSeconds) && hangSeconds > 0;
        else if (option == "--folder") folder = value;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "tiltblox-soak: bad argument %s %s\n%s", option.c_str(), value, usage);
            return 2;
        }
    }

    // The scratch folder: the pictures and, as the games go on, their saved game and board.
    std::error_code error;
    // Only a folder made here is deleted at the end; one named with --folder keeps its files for a
    // later look.
    bool madeFolder = false;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tiltblox-soak-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer with
        // a closing zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror("tiltblox-soak: cannot make a scratch folder");
            return 2;
        }
        folder = name.data();
        madeFolder = true;
    }
    fs::create_directories(folder, error);
    for (const char* picture : {gamePictureFile, titlePictureFile}) {
        // The copies come before the change of folder, because a relative --folder is still meant
        // from the starting folder here.
        fs::copy_file(fs::path(TILTBLOX_PICTURE_DIR) / picture, fs::path(folder) / picture,
                      fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "tiltblox-soak: cannot copy %s from %s\n", picture, TILTBLOX_PICTURE_DIR);
            return 2;
        }
    }
    fs::current_path(folder);
    // The watch must not block, or countWrites would wait forever on an empty queue.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, ".", IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        std::perror("tiltblox-soak: cannot watch the scratch folder");
        return 2;
    }
    ::signal(SIGALRM, onHang);

    const auto started = std::chrono::steady_clock::now();
    uint64_t finished = 0, failed = 0, runs = 0, ticks = 0, saves = 0, boards = 0;
    long firstRss = 0, lastRss = 0;
    std::string firstFault;
    // The multiplier is odd, so different seeds give different start states. All runs share this
    // generator, so a failure in run 40 is repeated by starting again with the same seed and
    // --play-ticks, not by starting at run 40.
    Random random{seed * 0x2545F4914F6CDD1Dull + 1};
    // Each pass adds at least one to the sum, so the loop ends. The total can pass the number
    // asked for: with 19 of 20 done, a run holding three games brings it to 22.
    while (finished + failed < games) {
        ++runs;
        // The length is drawn from 0 to playTicks - 1. Zero is handled apart because it cannot be
        // a divisor; the script then holds quitting keys only.
        const uint64_t play = playTicks == 0 ? 0 : static_cast<uint64_t>(random.next() % playTicks);
        std::vector<headless::ScriptKey> keys;
        std::string parseError;
        if (!headless::parseKeyScript(keyScript(random, play), keys, parseError)) {
            std::fprintf(stderr, "tiltblox-soak: own key script refused: %s\n", parseError.c_str());
            return 2;
        }
        if (runs % 16 == 0) deleteFile(scoreBoardFile);  // now and then a fresh board fills up again
        headless::reset();
        headless::setStartClock(random.upTo(24), random.upTo(60), random.upTo(60), random.upTo(100));
        headless::setKeys(keys);
        // Random play, then up to 600 quitting keys of at most 20 ticks each.
        headless::setStopTick(play + 600 * 21 + 2000);

        ::alarm(static_cast<unsigned>(hangSeconds));
        const sim::RunResult result = sim::runProgram();
        ::alarm(0);

        // The queue must be read before checkFiles, which makes the game write the board again.
        // Those writes are drained and dropped after the checks, so they do not count towards the
        // next run.
        const Writes writes = countWrites(watch);
        ticks += result.ticks;
        // Each restart stands for one game that ended with another begun after it, and the clean
        // exit below adds the last. Two restarts and an exit make three games.
        finished += static_cast<uint64_t>(writes.restarts);
        saves += static_cast<uint64_t>(writes.saves);
        boards += static_cast<uint64_t>(writes.boards);
        std::string fault;
        if (result.reason == "exit" && result.status == 0) ++finished;
        else fault = "a game did not reach the play-again question and the exit (stopped: " + result.reason + ")";
        // The files are checked only after a clean exit, so a run that stopped elsewhere keeps its
        // own reason.
        if (fault.empty()) fault = checkFiles();
        countWrites(watch);  // the checks' own writes
        if (!fault.empty()) {
            ++failed;
            if (firstFault.empty()) firstFault = "run " + std::to_string(runs) + ": " + fault;
            std::fprintf(stderr, "tiltblox-soak: run %llu (seed %llu): %s\n", static_cast<unsigned long long>(runs),
                         static_cast<unsigned long long>(seed), fault.c_str());
        }

        lastRss = residentKB();
        // The size after the first run is the base line for the one at the end; steady growth
        // between them over many runs points to memory that is not given back.
        if (runs == 1) firstRss = lastRss;
        if (!quiet && runs % 50 == 0) {
            std::printf("runs=%llu games=%llu ticks=%llu rss_kb=%ld\n", static_cast<unsigned long long>(runs),
                        static_cast<unsigned long long>(finished), static_cast<unsigned long long>(ticks), lastRss);
            std::fflush(stdout);
        }
    }

    rusage resources{};
    ::getrusage(RUSAGE_SELF, &resources);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("games finished=%llu failed=%llu runs=%llu ticks=%llu saves=%llu board_rewrites=%llu "
                "max_rss_kb=%ld rss_after_first_run_kb=%ld rss_at_end_kb=%ld seconds=%.1f\n",
                static_cast<unsigned long long>(finished), static_cast<unsigned long long>(failed),
                static_cast<unsigned long long>(runs), static_cast<unsigned long long>(ticks),
                static_cast<unsigned long long>(saves), static_cast<unsigned long long>(boards), resources.ru_maxrss,
                firstRss, lastRss, seconds);
    if (madeFolder) {
        // The program steps out of the scratch folder before deleting it. Errors go into the
        // variable instead of being thrown, so a failed clean-up does not alter the exit status.
        fs::current_path(fs::temp_directory_path(), error);
        fs::remove_all(folder, error);
    }
    return failed == 0 ? 0 : 1;
}
