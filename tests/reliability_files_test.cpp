// reliability_files_test.cpp - the saved game and the score board survive a kill in the
// middle of a write, a full disk, failing write calls and a read-only folder: each file is
// always its old or its new content, and the game goes on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "special_files.h"
#include "support/gametest.h"

// ---------------------------------------------------------------- failing system calls
// The test is linked with --wrap for write, fsync, close and rename: while a call is armed,
// every call of it on a file of the game fails as it does on a full disk. Reads are wrapped
// too: armed, a regular file's reads fail with an I/O error after the first one.

namespace {
enum class Failing { none, write, fsync, close, rename, folderSync, readAfterFirst };
Failing failing = Failing::none;
int readsBeforeFailing = 1;
// While set, the flush of a file (not a folder) first says so on pauseSay and waits for a byte
// on pauseWait: a write held in the middle, as another copy of the game may be.
int pauseSay = -1;
int pauseWait = -1;
}  // namespace

extern "C" {
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);

ssize_t __real_read(int fd, void* data, size_t size);
ssize_t __wrap_read(int fd, void* data, size_t size) {
    struct stat info {};
    if (failing == Failing::readAfterFirst && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        readsBeforeFailing-- <= 0) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, data, size);
}

ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (failing == Failing::write && fd > 2) {
        errno = ENOSPC;
        return -1;
    }
    return __real_write(fd, data, size);
}
int __wrap_fsync(int fd) {
    struct stat info {};
    if (pauseSay >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char byte = 'p';
        __real_write(pauseSay, &byte, 1);
        [[maybe_unused]] const ssize_t got = ::read(pauseWait, &byte, 1);
    }
    if (failing == Failing::fsync || (failing == Failing::folderSync && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))) {
        errno = failing == Failing::fsync ? ENOSPC : EIO;
        return -1;
    }
    return __real_fsync(fd);
}
int __wrap_close(int fd) {
    const int result = __real_close(fd);
    if (failing == Failing::close && fd > 2 && result == 0) {
        errno = ENOSPC;  // delayed write-back reported at close, as network file systems do
        return -1;
    }
    return result;
}
int __wrap_rename(const char* from, const char* to) {
    if (failing == Failing::rename) {
        errno = ENOSPC;
        return -1;
    }
    return __real_rename(from, to);
}
}

namespace tiltblox {
namespace {

namespace fs = std::filesystem;
using persisttest::boardFile;
using persisttest::pageText;
using persisttest::readRaw;
using persisttest::writeRaw;

std::vector<std::string> temporaryFiles(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Keys given one at each key wait.
void keysAtWaits(const std::string& keys) {
    std::vector<headless::ScriptKey> script;
    for (char c : keys) script.push_back({headless::ScriptKey::When::atWait, 0, static_cast<unsigned char>(c), 0});
    headless::setKeys(script);
}

// Initials made from a number, three capital letters.
std::string initialsOf(uint64_t n) {
    return {static_cast<char>('A' + n % 26), static_cast<char>('A' + n / 26 % 26), static_cast<char>('A' + n / 676 % 26)};
}

// ---------------------------------------------------------------- the writes under test

const std::string oldSave = " 3 \r\n 1500 \r\n 0 \r\n";
const std::vector<persisttest::BoardEntry> oldEntries = {
    {"OLD", "3", "1500"}, {"ABC", "2", "900"}, {"___", "0", "0"}, {"___", "0", "0"}, {"___", "0", "0"}};

// A saved game whose three numbers vouch for each other: written by the loop below.
void setCheckedSave(uint64_t n) {
    game.score = static_cast<double>(1000 + n);
    game.level = static_cast<int16_t>(1 + n % 600);
    game.bonusBase = static_cast<double>(n % 7 * 5000);
}

// "" when the saved game is the old one or a whole one of the loop's, else what is wrong.
std::string saveFault(const std::string& content) {
    if (content == oldSave) return "";
    unsigned level = 0;
    double score = 0, base = 0;
    char check[64];
    if (std::sscanf(content.c_str(), " %u \r\n %lf \r\n %lf", &level, &score, &base) != 3) return "not three numbers";
    const uint64_t n = static_cast<uint64_t>(score) - 1000;
    std::snprintf(check, sizeof check, " %u \r\n %.0f \r\n %.0f \r\n", static_cast<unsigned>(1 + n % 600),
                  static_cast<double>(1000 + n), static_cast<double>(n % 7 * 5000));
    if (content != check) return "torn or mixed: \"" + content + "\"";
    return "";
}

// "" when the board is the old one or a whole one written by the loop below (the best score
// first, under initials made from it), else what is wrong.
std::string boardFault(const std::string& content) {
    if (content == boardFile(oldEntries)) return "";
    std::vector<std::vector<std::string>> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t end = content.find("\r\n", pos);
        if (end == std::string::npos) return "a line without its CR LF";
        std::vector<std::string> fields;
        const std::string line = content.substr(pos, end - pos);
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(persisttest::unscrambleField(line.substr(start, comma == std::string::npos ? comma : comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        lines.push_back(fields);
        pos = end + 2;
    }
    if (lines.size() != 6 || lines[0].size() != 4) return "not a header and five entries";
    for (size_t i = 1; i < 6; ++i) {
        if (lines[i].size() != 3) return "an entry without three fields";
    }
    const uint64_t score = std::strtoull(lines[1][2].c_str(), nullptr, 10);
    if (score < 100000 || lines[1][0] != initialsOf(score)) return "torn or mixed best entry";
    return "";
}

// A plain file of any length whose first line says how it must go on.
std::string checkedContent(uint64_t n) {
    const size_t length = 1 + n * 7919 % 70000;
    std::string content = "n=" + std::to_string(n) + " length=" + std::to_string(length) + "\n";
    for (size_t i = 0; content.size() < length; ++i) content += static_cast<char>('a' + (n + i) % 26);
    return content;
}

std::string dataFault(const std::string& content) {
    if (content == "old data\n") return "";
    unsigned long long n = 0;
    size_t length = 0;
    if (std::sscanf(content.c_str(), "n=%llu length=%zu", &n, &length) != 2) return "no header line";
    if (content != checkedContent(n)) return "torn or mixed at length " + std::to_string(content.size());
    return "";
}

struct Writer {
    const char* name;
    const char* file;
    std::function<void(uint64_t)> write;  // the n-th write of the loop
    std::function<std::string(const std::string&)> fault;
    std::function<void()> writeOld;
};

const Writer writers[] = {
    {"SavedGame", savedGameFile,
     [](uint64_t n) {
         setCheckedSave(n);
         game.soundOff = 1;
         saveGame();
     },
     saveFault, [] { writeRaw(savedGameFile, oldSave); }},
    {"ScoreBoard", scoreBoardFile,
     [](uint64_t n) {
         const uint64_t score = 100000 + n;
         game.boardMode = 1;
         game.score = static_cast<double>(score);
         game.level = 4;
         game.soundOff = 1;
         keysAtWaits(initialsOf(score) + "xn");
         try {
             showScoreBoardAfterGame();
         } catch (const headless::Stop&) {
         }
     },
     boardFault, [] { writeRaw(scoreBoardFile, boardFile(oldEntries)); }},
    {"PlainFile", "DATA.BIN", [](uint64_t n) { writeFileSafely("DATA.BIN", checkedContent(n)); }, dataFault,
     [] { writeRaw("DATA.BIN", "old data\n"); }},
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

class KilledWhileWriting : public ::testing::TestWithParam<Writer> {
  protected:
    test::ScratchFolder folder;
};

// A child writes the file over and over through the game's own routine and is killed after
// a random few microseconds; each time the file must be whole, old or new, and at most the
// one temporary file of the write that was cut short may be left. Every eighth round the kill
// waits until the child has finished a write, so that new contents come even on a machine so
// busy that a write takes longer than the random delays.
TEST_P(KilledWhileWriting, FileIsAlwaysWholeOldOrNew) {
    const Writer& writer = GetParam();
    const char* setting = std::getenv("TILTBLOX_KILLS");
    const int kills = setting != nullptr ? std::atoi(setting) : 400;
    test::prepareGameScreen();
    selectTextPage(page0Start);
    writer.writeOld();

    std::mt19937 random(20240601u + static_cast<unsigned>(writer.name[0]));
    int torn = 0, strays = 0, midWrite = 0, changed = 0;
    std::string lastContent = readRaw(writer.file);
    uint64_t next = 0;
    for (int kill = 0; kill < kills && torn == 0; ++kill) {
        const uint64_t first = next;
        next += 1000000;
        int written[2];
        ASSERT_EQ(::pipe(written), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(written[0]);
            const char byte = 'w';
            for (uint64_t n = first;; ++n) {
                writer.write(n);
                __real_write(written[1], &byte, 1);
            }
        }
        ::close(written[1]);
        if (kill % 8 == 0) {
            char byte = 0;
            ASSERT_EQ(::read(written[0], &byte, 1), 1) << "the writing child ended before its first write";
        }
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(written[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writing child ended by itself";

        const std::string content = readRaw(writer.file);
        const std::string fault = writer.fault(content);
        if (!fault.empty()) {
            ADD_FAILURE() << "kill " << kill << ": " << writer.file << " " << fault;
            ++torn;
        }
        changed += content != lastContent;
        lastContent = content;
        const std::vector<std::string> temporaries = temporaryFiles();
        if (temporaries.size() > 1) {
            ADD_FAILURE() << "kill " << kill << ": " << temporaries.size() << " temporary files";
        }
        if (!temporaries.empty()) {
            ++midWrite;
            for (const std::string& name : temporaries) {
                ++strays;
                std::remove(name.c_str());  // what is left of a killed write, cleared for the next round
            }
        }
    }
    std::printf("%s: %d kills, %d torn files, %d kills with a write under way, %d new contents\n", writer.name,
                kills, torn, midWrite, changed);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(changed, 0) << "the child never finished a write: the kills prove nothing";
}

INSTANTIATE_TEST_SUITE_P(Writes, KilledWhileWriting, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& each) { return std::string(each.param.name); });

// ---------------------------------------------------------------- writes that fail

// A folder on a tiny file system of its own that is filled to the last byte (root only).
struct FullDisk {
    explicit FullDisk(const std::string& folder) : path(folder + "/full") {
        fs::create_directory(path);
        if (::geteuid() != 0) {
            why = "not root: cannot mount a small file system";
            return;
        }
        if (::mount("tiltblox-full", path.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64") != 0) {
            why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted = true;
    }
    // Takes up every byte left; false when the disk would not fill.
    bool fill() {
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        while (__real_write(fd, block.data(), block.size()) > 0) {
        }
        while (__real_write(fd, block.data(), 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        __real_close(fd);
        return full;
    }
    ~FullDisk() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    std::string path;
    bool mounted = false;
    std::string why;
};

enum class Condition { failingWrite, failingFsync, failingClose, failingRename, fullDisk, readOnlyFolder };

struct Case {
    const char* name;
    Condition condition;
    bool board;  // the score board's rewrite, else the save between levels
};

std::vector<Case> failureCases() {
    const struct {
        const char* name;
        Condition condition;
    } conditions[] = {{"Write", Condition::failingWrite},   {"Fsync", Condition::failingFsync},
                      {"Close", Condition::failingClose},   {"Rename", Condition::failingRename},
                      {"FullDisk", Condition::fullDisk},    {"ReadOnlyFolder", Condition::readOnlyFolder}};
    std::vector<Case> cases;
    for (const auto& c : conditions) {
        cases.push_back({c.name, c.condition, false});
        cases.push_back({c.name, c.condition, true});
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) { *out << (c.board ? "board, " : "save, ") << c.name; }

class FailingWrite : public ::testing::TestWithParam<Case> {
  protected:
    void TearDown() override { failing = Failing::none; }
    test::ScratchFolder folder;
};

// The old file stays byte for byte, no temporary file is left, and the game goes on: a save
// shows no "SAVED!!", and the board after a game still takes the initials, shows them and
// reaches the play-again question.
TEST_P(FailingWrite, LeavesTheOldFileAndTheGameGoesOn) {
    const Case& c = GetParam();
    test::prepareGameScreen();
    selectTextPage(page0Start);
    const std::string file = c.board ? scoreBoardFile : savedGameFile;
    const std::string old = c.board ? boardFile(oldEntries) : oldSave;

    std::unique_ptr<FullDisk> disk;
    std::unique_ptr<persisttest::ReadOnlyFolder> readOnly;
    switch (c.condition) {
        case Condition::failingWrite: failing = Failing::write; break;
        case Condition::failingFsync: failing = Failing::fsync; break;
        case Condition::failingClose: failing = Failing::close; break;
        case Condition::failingRename: failing = Failing::rename; break;
        case Condition::fullDisk:
            disk = std::make_unique<FullDisk>(folder.path);
            if (!disk->mounted) GTEST_SKIP() << disk->why;
            ASSERT_EQ(::chdir(disk->path.c_str()), 0);
            writeRaw(file, old);
            ASSERT_TRUE(disk->fill()) << "the small file system did not fill up";
            break;
        case Condition::readOnlyFolder:
            writeRaw(file, old);
            readOnly = std::make_unique<persisttest::ReadOnlyFolder>(folder.path);
            if (!readOnly->ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly->why;
            break;
    }
    if (c.condition < Condition::fullDisk) writeRaw(file, old);
    ASSERT_EQ(readRaw(file), old);

    if (!c.board) {
        game.level = 9;
        game.score = 5555;
        game.bonusBase = 5000;
        headless::setStopTick(headless::virtualTick() + 5);  // stop while the message is up
        EXPECT_THROW(saveGame(), headless::Stop);
        headless::setStopTick(0);
        EXPECT_NE(pageText(0, 8, 2, 7, 14, 1), "SAVED!!");
        EXPECT_EQ(pageText(0, 8, 2, 11, 14, 1), "SAVE FAILED");
    } else {
        game.boardMode = 1;
        game.score = 4000;
        game.level = 6;
        keysAtWaits("XYZx");  // and no key for the play-again question
        std::string stopped;
        try {
            showScoreBoardAfterGame();
        } catch (const headless::Stop& stop) {
            stopped = stop.reason;
        }
        EXPECT_EQ(stopped, "keys");
        EXPECT_EQ(persisttest::pageTextAt(0, 339, 228, 23, 15, 9), "   ANOTHER GAME ? (Y/N)")
            << "the board did not go on to the play-again question";
        EXPECT_EQ(pageText(1, 17, 42, 19, 11, 1), " 1:  XYZ    4000   ") << "the new entry is not shown";
        EXPECT_EQ(pageText(1, 18, 42, 19, 11, 1), " 2:  OLD    1500   ") << "the old entries are not shown";
    }
    failing = Failing::none;
    EXPECT_EQ(readRaw(file), old) << "the old file changed";
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Conditions, FailingWrite, ::testing::ValuesIn(failureCases()),
                         [](const ::testing::TestParamInfo<Case>& each) {
                             return std::string(each.param.board ? "Board" : "Save") + each.param.name;
                         });

// ---------------------------------------------------------------- after the rename

class AfterTheRename : public ::testing::Test {
  protected:
    void TearDown() override { failing = Failing::none; }
    test::ScratchFolder folder;
};

// The folder's flush after the rename cannot undo it: the new content is what the name holds,
// so the save is reported as done.
TEST_F(AfterTheRename, FailingFolderSyncStillCountsAsSaved) {
    test::prepareGameScreen();
    selectTextPage(page0Start);
    writeRaw(savedGameFile, oldSave);
    game.level = 9;
    game.score = 5555;
    game.bonusBase = 5000;
    failing = Failing::folderSync;
    headless::setStopTick(headless::virtualTick() + 5);  // stop while the message is up
    EXPECT_THROW(saveGame(), headless::Stop);
    headless::setStopTick(0);
    failing = Failing::none;
    EXPECT_EQ(pageText(0, 8, 2, 7, 14, 1), "SAVED!!");
    EXPECT_EQ(readRaw(savedGameFile), " 9 \r\n 5555 \r\n 5000 \r\n");
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

// ---------------------------------------------------------------- failing reads

// A picture whose reading fails part way is drawn as far as it was read, as if the file ended
// there.
TEST(FailingRead, EndsAPictureWhereItStops) {
    test::ScratchFolder folder;
    std::string whole = readRaw(std::string(TILTBLOX_PICTURE_DIR) + "/TILTBLOX.OV0");
    ASSERT_GT(whole.size(), 20000u);
    writeRaw("TILTBLOX.OV0", whole);

    headless::reset();
    selectTextPage(page0Start);
    readsBeforeFailing = 1;
    failing = Failing::readAfterFirst;
    const int result = loadPicture("TILTBLOX.OV0", 0, 0);
    failing = Failing::none;
    EXPECT_EQ(result, 0);
    const std::vector<uint8_t> partial(pagePixels(0), pagePixels(0) + pagePixelCount);

    headless::reset();
    selectTextPage(page0Start);
    // The first read of the safe opening takes one chunk of the file.
    ASSERT_EQ(decodePicture(reinterpret_cast<const uint8_t*>(whole.data()), 4096, 0, 0), 0);
    const std::vector<uint8_t> expected(pagePixels(0), pagePixels(0) + pagePixelCount);
    EXPECT_TRUE(partial == expected) << "the picture read up to the failure is not what was drawn";
    EXPECT_NE(std::count(partial.begin(), partial.end(), 0), pagePixelCount) << "nothing was drawn";

    headless::reset();
    readsBeforeFailing = 0;
    failing = Failing::readAfterFirst;
    EXPECT_EQ(loadPicture("TILTBLOX.OV0", 0, 0), -1) << "a file that gives not one byte cannot be opened";
    failing = Failing::none;
}

// ---------------------------------------------------------------- two copies in one folder

// The board after a game with this score, the initials typed, then no other game.
void boardWith(const std::string& initials, double score) {
    game.boardMode = 1;
    game.score = score;
    game.level = 4;
    game.soundOff = 1;
    keysAtWaits(initials + "xn");
    try {
        showScoreBoardAfterGame();
    } catch (const headless::Stop&) {
    } catch (const NewGame&) {  // a score that earns no place: its initials answer the question
    }
}

// One copy is in the middle of its save when another copy starts in the same folder: the
// start-up's clearing of leftovers must leave the live temporary alone, and the save lands.
TEST(TwoCopies, StartUpLeavesTheWriteOfTheOtherCopyAlone) {
    test::ScratchFolder folder;
    writeRaw(savedGameFile, oldSave);
    int say[2], wait[2];
    ASSERT_EQ(::pipe(say), 0);
    ASSERT_EQ(::pipe(wait), 0);
    std::fflush(nullptr);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        test::prepareGameScreen();
        pauseSay = say[1];
        pauseWait = wait[0];
        game.level = 7;
        game.score = 4321;
        game.bonusBase = 0;
        game.soundOff = 1;
        saveGame();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(say[0], &byte, 1), 1) << "the saving copy never reached its flush";
    ASSERT_EQ(temporaryFiles().size(), 1u) << "the save under way has its temporary file";

    const sim::RunResult run = test::runProgram("");  // the second copy starts
    EXPECT_EQ(run.reason, "keys");
    EXPECT_EQ(temporaryFiles().size(), 1u) << "the start-up removed the live temporary";

    __real_write(wait[1], "g", 1);
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readRaw(savedGameFile), " 7 \r\n 4321 \r\n 0 \r\n") << "the other copy's save was lost";
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
    for (int fd : {say[0], say[1], wait[0], wait[1]}) __real_close(fd);
}

// The board is on screen in one copy when another copy writes a new entry; the first copy's
// own entry then goes into the board as it is now, so both entries are kept.
TEST(TwoCopies, NewEntryGoesIntoTheBoardAsItIsNow) {
    test::ScratchFolder folder;
    writeRaw(scoreBoardFile, boardFile(oldEntries));
    test::prepareGameScreen();
    // This copy's game is over: its board is read and shown, and the player is about to type.
    game.boardMode = 0;
    keysAtWaits("x");
    showScoreBoardDuringPlay();

    std::fflush(nullptr);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        test::prepareGameScreen();
        boardWith("BBB", 3000);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_EQ(persisttest::boardEntries(readRaw(scoreBoardFile))[0], (persisttest::BoardEntry{"BBB", " 4", "3000"}));

    game.score = 2000;
    game.level = 5;
    game.soundOff = 1;
    keysAtWaits("AAA");
    enterInitials();
    EXPECT_EQ(persisttest::boardEntries(readRaw(scoreBoardFile)),
              (std::vector<persisttest::BoardEntry>{{"BBB", "4", "3000"}, {"AAA", " 5", "2000"}, oldEntries[0],
                                                    oldEntries[1], oldEntries[2]}));
}

// Two copies enter board entries at the same time, over and over: the board ends up holding
// the five best of all of them, none lost to the other copy's rewrite.
TEST(TwoCopies, EntriesEnteredAtOnceAreAllSortedIn) {
    test::ScratchFolder folder;
    const char* setting = std::getenv("TILTBLOX_COPY_ENTRIES");
    const int perCopy = setting != nullptr ? std::atoi(setting) : 60;
    std::vector<uint64_t> scores[2];
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < perCopy; ++i) scores[copy].push_back(1000 + 2 * static_cast<uint64_t>(i) + copy);
        std::shuffle(scores[copy].begin(), scores[copy].end(), std::mt19937(7 + copy));
    }
    std::fflush(nullptr);
    pid_t copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = ::fork();
        ASSERT_GE(copies[copy], 0);
        if (copies[copy] == 0) {
            try {
                for (uint64_t score : scores[copy]) {
                    test::prepareGameScreen();
                    boardWith(initialsOf(score), static_cast<double>(score));
                }
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (pid_t copy : copies) {
        int status = 0;
        ::waitpid(copy, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<persisttest::BoardEntry> best;
    for (uint64_t score = 1000 + 2 * static_cast<uint64_t>(perCopy) - 1; best.size() < 5; --score) {
        best.push_back({initialsOf(score), "4", std::to_string(score)});
    }
    std::vector<persisttest::BoardEntry> board = persisttest::boardEntries(readRaw(scoreBoardFile));
    for (persisttest::BoardEntry& entry : board) STRIP(entry.level);  // the newest entry's level has its blank
    std::printf("two copies: %d entries each, board %s\n", perCopy, board == best ? "holds the five best" : "lost entries");
    EXPECT_EQ(board, best);
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

// ---------------------------------------------------------------- files kept as they were

// A rewrite keeps the file's permissions, and through a link it replaces the file the link
// points to, in that file's own folder: the link stays a link.
TEST(Rewrites, KeepTheModeAndTheLinks) {
    const mode_t savedMask = ::umask(022);
    const struct {
        const char* what;
        bool board;
        bool linked;
        mode_t mode;
    } cases[] = {
        {"private board", true, false, 0600}, {"private save", false, false, 0600},
        {"linked board", true, true, 0644},   {"linked private board", true, true, 0640},
        {"linked save", false, true, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder folder;
        test::prepareGameScreen();
        selectTextPage(page0Start);
        const std::string name = c.board ? scoreBoardFile : savedGameFile;
        std::string file = name;
        if (c.linked) {
            // A chain: the name links into another folder, where a link relative to that
            // folder leads to the file.
            fs::create_directory("kept");
            file = "kept/" + name + ".real";
            ASSERT_EQ(::symlink((name + ".real").c_str(), ("kept/" + name + ".link").c_str()), 0);
            ASSERT_EQ(::symlink(("kept/" + name + ".link").c_str(), name.c_str()), 0);
        }
        writeRaw(file, c.board ? boardFile(oldEntries) : oldSave);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const std::string linkBefore = specialtest::whatIsAt(name);

        if (c.board) {
            boardWith("NEW", 2500);
            EXPECT_EQ(persisttest::boardEntries(readRaw(file))[0], (persisttest::BoardEntry{"NEW", " 4", "2500"}));
        } else {
            game.level = 6;
            game.score = 2500;
            game.bonusBase = 0;
            game.soundOff = 1;
            saveGame();
            EXPECT_EQ(readRaw(file), " 6 \r\n 2500 \r\n 0 \r\n");
        }
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "the permissions changed";
        EXPECT_EQ(specialtest::whatIsAt(name), linkBefore) << "the link was replaced";
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
        if (c.linked) {
            EXPECT_EQ(temporaryFiles("kept"), std::vector<std::string>{});
        }
    }
    ::umask(savedMask);
}

// ---------------------------------------------------------------- files the game did not write

enum class GameFile { board, save, marker };

const char* nameOf(GameFile which) {
    return which == GameFile::board ? scoreBoardFile : which == GameFile::save ? savedGameFile : restartMarkerFile;
}

// What the game writes into each of its files, for a target that already is one.
std::string contentOf(GameFile which) {
    return which == GameFile::board ? boardFile(oldEntries) : which == GameFile::save ? oldSave : std::string(" 0 \r\n");
}

// The game writes the file as a player makes it: a new board entry, a save between levels, a
// yes to another game. True when the game said the write was done (for the save: "SAVED!!").
bool playerWrites(GameFile which) {
    test::prepareGameScreen();
    selectTextPage(page0Start);
    switch (which) {
        case GameFile::board:
            game.boardMode = 1;
            game.score = 2500;
            game.level = 4;
            game.soundOff = 1;
            keysAtWaits("NEWx");  // and no key for the play-again question
            try {
                showScoreBoardAfterGame();
            } catch (const headless::Stop&) {
            }
            return persisttest::pageText(1, 17, 42, 19, 11, 1) == " 1:  NEW    2500   ";
        case GameFile::save: {
            game.level = 6;
            game.score = 2500;
            game.bonusBase = 0;
            game.soundOff = 1;
            headless::setStopTick(headless::virtualTick() + 5);  // stop while the message is up
            try {
                saveGame();
            } catch (const headless::Stop&) {
            }
            headless::setStopTick(0);
            return pageText(0, 8, 2, 7, 14, 1) == "SAVED!!";
        }
        case GameFile::marker:
            keysAtWaits("y");
            try {
                askAnotherGame();
            } catch (const NewGame&) {
            }
            return true;
    }
    return false;
}

// Whether `content` is what the write above leaves in the file.
bool writtenByThePlayer(GameFile which, const std::string& content) {
    switch (which) {
        case GameFile::board: {
            const auto entries = persisttest::boardEntries(content);
            return !entries.empty() && entries[0].initials == "NEW" && entries[0].score == "2500";
        }
        case GameFile::save:
            return content == " 6 \r\n 2500 \r\n 0 \r\n";
        case GameFile::marker:
            return !content.empty() && content != "the player's notes\n";
    }
    return false;
}

// A link at one of the game's names leads out of its folder. The game follows it for the
// player who keeps a file elsewhere, but it replaces only a file it could have written: one
// owned by the player that reads as a file of that kind, or one not there yet in a folder of
// the player's. Anything else is left as it was, and the game says the write failed (the
// board then shows the new entry from memory).
TEST(WritesThroughLinks, ReplaceOnlyWhatTheGameCouldHaveWritten) {
    const bool root = ::geteuid() == 0;
    struct LinkCase {
        const char* what;
        GameFile which;
        const char* target;   // where the link leads, inside the scratch folder
        std::string content;  // what is there first; "-" for nothing
        bool othersFile;      // the target (or its folder, when there is none) belongs to another user
        bool replaced;
    };
    const std::string notes = "the player's notes\n";
    const LinkCase cases[] = {
        {"board to the player's notes", GameFile::board, "elsewhere/notes.txt", notes, false, false},
        {"board to an empty file", GameFile::board, "elsewhere/empty", "", false, false},
        {"board to a saved game", GameFile::board, "elsewhere/save", oldSave, false, false},
        {"board to the player's board", GameFile::board, "elsewhere/board", boardFile(oldEntries), false, true},
        {"board to another user's board", GameFile::board, "elsewhere/board", boardFile(oldEntries), true, false},
        {"board to nothing yet, in the player's folder", GameFile::board, "elsewhere/new-board", "-", false, true},
        {"board to nothing yet, in another user's folder", GameFile::board, "others/new-board", "-", true, false},
        {"save to the player's notes", GameFile::save, "elsewhere/notes.txt", notes, false, false},
        {"save to a board", GameFile::save, "elsewhere/board", boardFile(oldEntries), false, false},
        {"save to the player's saved game", GameFile::save, "elsewhere/save", oldSave, false, true},
        {"save to another user's saved game", GameFile::save, "elsewhere/save", oldSave, true, false},
        {"save to nothing yet, in the player's folder", GameFile::save, "elsewhere/new-save", "-", false, true},
        {"marker to the player's notes", GameFile::marker, "elsewhere/notes.txt", notes, false, false},
        {"marker to the player's marker", GameFile::marker, "elsewhere/marker", " 0 \r\n", false, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersFile && !root) {
            std::cout << "skipped " << c.what << ": giving a file to another user needs root\n";
            continue;
        }
        test::ScratchFolder folder;
        fs::create_directories("elsewhere");
        fs::create_directories("others");
        if (root) {
            ASSERT_EQ(::chown("others", 65534, 65534), 0);
        }
        ::chmod("others", 0777);
        if (c.content != "-") {
            writeRaw(c.target, c.content);
            if (c.othersFile) {
                ASSERT_EQ(::chown(c.target, 65534, 65534), 0);
            }
        }
        ASSERT_EQ(::symlink((fs::current_path() / c.target).c_str(), nameOf(c.which)), 0);
        const std::string linkBefore = specialtest::whatIsAt(nameOf(c.which));

        const bool saidDone = playerWrites(c.which);
        EXPECT_EQ(specialtest::whatIsAt(nameOf(c.which)), linkBefore) << "the link itself was replaced";
        if (c.replaced) {
            EXPECT_TRUE(writtenByThePlayer(c.which, readRaw(c.target))) << readRaw(c.target);
            EXPECT_TRUE(saidDone);
        } else {
            if (c.content == "-") {
                EXPECT_FALSE(fs::exists(c.target)) << "a file was made in another user's folder";
            } else {
                EXPECT_EQ(readRaw(c.target), c.content) << "a file the game did not write was replaced";
            }
            if (c.which == GameFile::save) {
                EXPECT_EQ(pageText(0, 8, 2, 11, 14, 1), "SAVE FAILED");
            }
            if (c.which == GameFile::board) {
                EXPECT_TRUE(saidDone) << "the new entry is not shown";
            }
        }
        EXPECT_EQ(temporaryFiles("elsewhere"), std::vector<std::string>{});
    }
}

// A saved game or a restart marker that nobody may read (mode 000) is replaced by one the
// player's next start can read: with the player's usual mode, never mode 000 again.
TEST(WritesThroughLinks, AFileNobodyMayReadIsReplacedByOneThatCanBeRead) {
    for (const GameFile which : {GameFile::save, GameFile::marker}) {
        SCOPED_TRACE(nameOf(which));
        test::ScratchFolder folder;
        writeRaw(nameOf(which), contentOf(which));
        ASSERT_EQ(::chmod(nameOf(which), 0), 0);
        const std::string fault = specialtest::inGuardedChild(folder.path, [&]() -> std::string {
            ::umask(022);
            const bool saidDone = playerWrites(which);
            struct stat info {};
            if (::stat(nameOf(which), &info) != 0) return "no file after the write";
            std::string problems;
            if ((info.st_mode & 0777) != 0644) problems += "mode " + std::to_string(info.st_mode & 0777) + " after the write; ";
            if (!fileExists(nameOf(which))) {
                problems += "the next start cannot read it; ";
            } else if (!writtenByThePlayer(which, readRaw(nameOf(which)))) {
                problems += "not the new content; ";
            }
            if (!saidDone) problems += "the game said it failed; ";
            return problems;
        });
        EXPECT_EQ(fault, "");
    }
}

}  // namespace
}  // namespace tiltblox
