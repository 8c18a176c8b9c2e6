// platform_files_test.cpp - data files: existence, safe rewrite, limited reads, field reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "special_files.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

// Exercises the data-file functions on real files and the field reader on strings. Each file test
// runs in a fresh temporary folder that is made the current directory, so the plain names it uses
// land there and a listing shows exactly what a call left behind. Tests set files up with put(),
// call the platform function, then check the result with get() and names(). The tear-down goes
// back to the previous directory and removes the folder. The FileFields tests need no folder and
// feed text straight to a FieldReader.
struct FilesTest : ::testing::Test {
    fs::path folder;
    fs::path previous;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tiltblox-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        previous = fs::current_path();
        fs::current_path(folder);
    }
    // Leaves the folder before removing it. Errors go into an error_code, so a failed clean-up
    // throws nothing out of the tear-down.
    void TearDown() override {
        fs::current_path(previous);
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    // Binary mode keeps line ends and zero bytes as given. An existing file is cut to the new
    // content, and the stream closes on return, so the file is complete for the next call.
    static void put(const std::string& name, const std::string& content) {
        std::ofstream out(name, std::ios::binary);
        out << content;
    }
    // A missing file reads as an empty string, so where that difference matters the tests also use
    // fileExists() or names().
    static std::string get(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sorted because a directory iterator gives its entries in no fixed order.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder)) result.push_back(entry.path().filename());
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(FilesTest, FileExistsOnlyForReadableFiles) {
    put("TILTTEMP", " 1 \r\n");
    put("EMPTY", "");
    fs::create_directory("FOLDER");
    EXPECT_TRUE(fileExists("TILTTEMP"));
    EXPECT_TRUE(fileExists("EMPTY"));
    EXPECT_TRUE(fileExists((folder / "TILTTEMP").string()));
    EXPECT_FALSE(fileExists("MISSING"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists("FOLDER"));
    // Two ways for the path itself to fail: a folder that is not there, and a plain file used as
    // if it were a folder.
    EXPECT_FALSE(fileExists("NOFOLDER/TILTTEMP"));
    EXPECT_FALSE(fileExists("TILTTEMP/X"));
    deleteFile("TILTTEMP");
    EXPECT_FALSE(fileExists("TILTTEMP"));
    deleteFile("TILTTEMP");  // deleting what is not there is harmless
}

TEST_F(FilesTest, WriteFileSafelyReplacesTheWholeContent) {
    put("TILTBLOX.SAV", std::string(500, 'x'));
    // The new content is much shorter than the 500 bytes before it, so a rewrite that did not drop
    // the old tail would show.
    ASSERT_TRUE(writeFileSafely("TILTBLOX.SAV", " 4 \r\n"));
    EXPECT_EQ(get("TILTBLOX.SAV"), " 4 \r\n");
    ASSERT_TRUE(writeFileSafely("NEW.SCR", "abc"));
    EXPECT_EQ(get("NEW.SCR"), "abc");
    ASSERT_TRUE(writeFileSafely("EMPTY", ""));
    EXPECT_TRUE(fileExists("EMPTY"));
    EXPECT_EQ(get("EMPTY"), "");
    ASSERT_TRUE(writeFileSafely((folder / "FULL").string(), std::string(100000, '\0')));
    EXPECT_EQ(get("FULL").size(), 100000u);
    // Nothing else is left in the folder.
    EXPECT_EQ(names(), (std::vector<std::string>{"EMPTY", "FULL", "NEW.SCR", "TILTBLOX.SAV"}));
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    fs::create_directory("TILTBLOX.SCR");  // a folder where the file should go: rename fails
    // The entry inside lets the test see that the folder came through untouched, and a rename
    // cannot replace a folder that has content.
    put("TILTBLOX.SCR/inside", "keep");
    EXPECT_FALSE(writeFileSafely("TILTBLOX.SCR", "new"));
    EXPECT_EQ(get("TILTBLOX.SCR/inside"), "keep");
    EXPECT_FALSE(writeFileSafely("NOFOLDER/TILTBLOX.SAV", "new"));
    EXPECT_FALSE(writeFileSafely("", "new"));
    EXPECT_EQ(names(), (std::vector<std::string>{"TILTBLOX.SCR"}));

    if (geteuid() != 0) {  // permissions do not stop the superuser
        fs::create_directory("LOCKED");
        put("LOCKED/TILTBLOX.SAV", "old");
        // Without write permission no entry can be created or renamed in the folder, yet it can
        // still be listed and its file read.
        fs::permissions("LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(writeFileSafely("LOCKED/TILTBLOX.SAV", "new"));
        // The tear-down restores only the outer folder's permissions, so this one must be given
        // back here or its content could not be removed.
        fs::permissions("LOCKED", fs::perms::owner_all);
        EXPECT_EQ(get("LOCKED/TILTBLOX.SAV"), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator("LOCKED"), fs::directory_iterator()), 1);
    }
}

TEST_F(FilesTest, WriteThatRunsOutOfRoomLeavesTheOldFile) {
    // A file size limit makes the write fail part-way, as a full disk would.
    put("TILTBLOX.SCR", "old board");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error instead.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeFileSafely("TILTBLOX.SCR", std::string(5000, 'n'));
    // The limit and the handler are put back before the expectations, so that the test's own
    // output is not held to 1000 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(get("TILTBLOX.SCR"), "old board");
    EXPECT_EQ(names(), (std::vector<std::string>{"TILTBLOX.SCR"}));
}

TEST_F(FilesTest, ReadFileLimitedRefusesLargerFiles) {
    put("TEN", "0123456789");
    // Starts with old text, so a refused read is seen to clear the string as well as to return
    // false.
    std::string content = "stale";
    // The limit is inclusive: ten bytes pass with 10 and fail with 9.
    EXPECT_TRUE(readFileLimited("TEN", content, 10));
    EXPECT_EQ(content, "0123456789");
    EXPECT_FALSE(readFileLimited("TEN", content, 9));
    EXPECT_TRUE(content.empty());
    EXPECT_FALSE(readFileLimited("MISSING", content, 100));
    put("BIG", std::string(100000, 'b'));
    EXPECT_TRUE(readFileLimited("BIG", content, 100000));
    EXPECT_EQ(content.size(), 100000u);
    EXPECT_FALSE(readFileLimited("BIG", content, 99999));
    put("EMPTY", "");
    EXPECT_TRUE(readFileLimited("EMPTY", content, 0));
    EXPECT_EQ(content, "");
}

// Only a regular file that may be read counts; everything else at a name is either nothing
// (missing) or something the game leaves alone (unusable), and no look at it ever waits.
struct SpecialAtName : FilesTest, ::testing::WithParamInterface<specialtest::KindCase> {};

TEST_P(SpecialAtName, CountsAsMissingOrUnusable) {
    const specialtest::Kind kind = GetParam().kind;
    if (kind == specialtest::Kind::unreadable && geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a file of mode 000 anyway: this case needs an ordinary user";
    // A plain file and a link to it stand beside the special one. They show at the end that
    // ordinary files still count as readable and were not disturbed.
    put("PLAIN", "plain");
    fs::create_symlink("PLAIN", "LINK");
    const std::string made = specialtest::makeSpecial(kind, "NAME", "secret");
    if (kind == specialtest::Kind::device && !made.empty() && geteuid() != 0)
        GTEST_SKIP() << "making a device needs root here: " << made;
    // makeSpecial() gives back an empty string when it worked and a message otherwise.
    ASSERT_EQ(made, "");
    // A link that leads nowhere is the one kind that counts as missing; the others are there but
    // cannot be used.
    const FileState expected = kind == specialtest::Kind::danglingLink ? FileState::missing : FileState::unusable;
    EXPECT_EQ(fileState("NAME"), expected);
    EXPECT_FALSE(fileExists("NAME"));
    std::string content = "stale";
    EXPECT_EQ(readFileStart("NAME", content, 100), expected);
    EXPECT_EQ(content, "");
    EXPECT_FALSE(readFileLimited("NAME", content, 100));
    // A rewrite never replaces what is not a file (a link that leads nowhere gets its file
    // made where it points, here in a folder that is not there). A file its owner may not
    // read is the owner's to replace; what the game's files do with one is theirs to say.
    const bool written = writeFileSafely("NAME", "new");
    if (kind != specialtest::Kind::unreadable) {
        EXPECT_FALSE(written);
    }
    // PLAIN, LINK and NAME make three entries. The kinds listed here leave a second name of their
    // own, which makes four, so one more would be a temporary.
    const bool leavesTwoNames = kind == specialtest::Kind::linkToFifo || kind == specialtest::Kind::linkToFolder ||
                                kind == specialtest::Kind::linkLoop;
    EXPECT_EQ(names().size(), leavesTwoNames ? 4u : 3u) << "a temporary was left";
    EXPECT_EQ(fileState("PLAIN"), FileState::readable);
    EXPECT_EQ(fileState("LINK"), FileState::readable);
    EXPECT_EQ(fileState("MISSING"), FileState::missing);
    EXPECT_EQ(fileState("PLAIN/INSIDE"), FileState::missing);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialAtName, ::testing::ValuesIn(specialtest::kinds),
                         [](const ::testing::TestParamInfo<specialtest::KindCase>& kindCase) {
                             // Names each instance after its kind, so a failure shows the kind
                             // instead of a number.
                             return std::string(kindCase.param.name);
                         });

TEST_F(FilesTest, ReadFileStartReadsUpToTheBound) {
    put("TEN", "0123456789");
    std::string content;
    // A file longer than the bound is still readable and is simply cut, where readFileLimited()
    // would refuse it.
    EXPECT_EQ(readFileStart("TEN", content, 4), FileState::readable);
    EXPECT_EQ(content, "0123");
    EXPECT_EQ(readFileStart("TEN", content, 100), FileState::readable);
    EXPECT_EQ(content, "0123456789");
    EXPECT_EQ(readFileStart("MISSING", content, 100), FileState::missing);
}

// A temporary whose write is alive (its lock held, here by a child) survives the clearing of
// leftovers; the same name with nobody holding it is removed.
TEST_F(FilesTest, LeftoversHeldByALiveWriteStay) {
    put("TILTBLOX.SAV.tmp99.1", "live");
    put("TILTBLOX.SAV.tmp98.1", "dead");
    // Two pipes keep the processes in step: the child reports on the first that it holds the lock,
    // and the parent tells it on the second to finish.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open("TILTBLOX.SAV.tmp99.1", O_RDONLY);
        ::flock(fd, LOCK_EX);
        char byte = 'r';
        // Sent only after flock has returned, so once the parent has read this byte the clearing
        // cannot run ahead of the lock.
        [[maybe_unused]] ssize_t io = ::write(ready[1], &byte, 1);
        io = ::read(done[0], &byte, 1);
        // Ends the child at once, without running the test framework's remaining code or the
        // fixture's tear-down, which would delete the folder under the parent.
        _exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    removeLeftoverTemporaries("TILTBLOX.SAV");
    EXPECT_EQ(names(), (std::vector<std::string>{"TILTBLOX.SAV.tmp99.1"}));
    [[maybe_unused]] ssize_t io = ::write(done[1], "d", 1);
    // The lock goes when the child ends, so the parent waits for that before clearing again and
    // expecting an empty folder.
    waitpid(holder, nullptr, 0);
    removeLeftoverTemporaries("TILTBLOX.SAV");
    EXPECT_EQ(names(), std::vector<std::string>{});
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST(FileFields, SavedGameWritesEighteenBytesAndReadsBack) {
    const std::string file = fileNumber(4) + lineEnd + fileNumber(2730) + lineEnd + fileNumber(0) + lineEnd;
    // A number is written with a blank or minus sign before it and a blank after it. With the line
    // ends that is 5 + 8 + 5 = 18 bytes.
    EXPECT_EQ(file, " 4 \r\n 2730 \r\n 0 \r\n");
    EXPECT_EQ(file.size(), 18u);
    FieldReader reader{file};
    EXPECT_EQ(readNumberField(reader), 4);
    EXPECT_EQ(readNumberField(reader), 2730);
    EXPECT_EQ(readNumberField(reader), 0);
    EXPECT_FALSE(fieldsLeft(reader));
    EXPECT_EQ(readNumberField(reader), 0);  // reading on at the end finds nothing
    EXPECT_EQ(fileNumber(-3), "-3 ");
}

TEST(FileFields, FieldsSplitAsWritten) {
    enum Kind { number, text };
    // The kind decides which reader is called and which of the two expected values is compared;
    // the other is only a filler.
    struct Read {
        Kind kind;
        std::string text;
        double value;
    };
    // Each case lists its reads in order. The data with a zero byte is built with an explicit
    // length of 8, since a plain literal would stop at the zero.
    const struct Case {
        const char* name;
        std::string data;
        std::vector<Read> reads;
    } cases[] = {
        {"two text fields", "ab,cd", {{text, "ab", 0}, {text, "cd", 0}}},
        {"text keeps inner and trailing blanks", "  A B  ,C\r\n", {{text, "A B  ", 0}, {text, "C", 0}}},
        {"quoted text holds commas and line ends", "\"a,b\r\nc\"  ,\"\" , x\r\n",
         {{text, "a,b\r\nc", 0}, {text, "", 0}, {text, "x", 0}}},
        {"quoted text ends the line", "\"AB\"\r\n 7 \r\n", {{text, "AB", 0}, {number, "", 7}}},
        {"unquoted text drops line feeds", "a\nb\n\rc,d", {{text, "abc", 0}, {text, "d", 0}}},
        {"byte 0 is dropped", std::string("a\0b,\"c\0\"", 8), {{text, "ab", 0}, {text, "c", 0}}},
        {"score board line", "JOE, 12 , 45000 \r\nANN, 3 , 700 \r\n",
         {{text, "JOE", 0}, {number, "", 12}, {number, "", 45000}, {text, "ANN", 0}, {number, "", 3},
          {number, "", 700}}},
        {"numbers end at blanks and commas", "1 2,3\r\n-4", {{number, "", 1}, {number, "", 2}, {number, "", 3},
                                                        {number, "", -4}}},
        {"empty fields", ",,\r\n", {{text, "", 0}, {number, "", 0}, {text, "", 0}}},
        {"unterminated quote runs to the end", "\"abc", {{text, "abc", 0}}},
        {"number without digits", "x,5", {{number, "", 0}, {number, "", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldReader reader{c.data};
        for (const Read& read : c.reads) {
            // Checked before each read and once more after the last, so a case fails both when
            // fields run out early and when something is left over.
            ASSERT_TRUE(fieldsLeft(reader));
            if (read.kind == text)
                EXPECT_EQ(readTextField(reader), read.text);
            else
                EXPECT_EQ(readNumberField(reader), read.value);
        }
        EXPECT_FALSE(fieldsLeft(reader));
    }
}

TEST(FileFields, ReadingAnyCutOfAFileEndsAndStaysInside) {
    using namespace std::string_literals;
    // The s suffix makes a string of the literal's full length, so the zero byte and the text
    // behind it are kept.
    const std::string full = "\"JOE\" , 12 , 45000 \r\nA\nB,\"x\r\n 1E5 ,\0,end"s;
    // Runs from the empty string to the whole text, so each cut ends the data at a different
    // place, such as inside a quote or between \r and \n.
    for (size_t cut = 0; cut <= full.size(); ++cut)
        for (bool asText : {false, true}) {
            FieldReader reader{full.substr(0, cut)};
            size_t reads = 0;
            while (fieldsLeft(reader)) {
                const size_t before = reader.pos;
                if (asText)
                    readTextField(reader);
                else
                    readNumberField(reader);
                // Each read has to move the position forward, otherwise a loop on fieldsLeft()
                // would never end. The position may reach the end of the data but not pass it.
                ASSERT_GT(reader.pos, before) << "no progress at cut " << cut;
                ASSERT_LE(reader.pos, reader.data.size());
                ASSERT_LT(++reads, 100u);
            }
        }
}

}  // namespace
}  // namespace tiltblox
