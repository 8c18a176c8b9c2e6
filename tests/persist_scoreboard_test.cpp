// persist_scoreboard_test.cpp - the score board: its scrambled file, new entries and their
// initials, ties, damaged files and a board that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::BoardEntry;
using persisttest::boardEntries;
using persisttest::boardFields;
using persisttest::boardFile;
using persisttest::defaultBoard;
using persisttest::pageText;
using persisttest::readRaw;
using persisttest::scrambleField;
using persisttest::unscrambleField;
using persisttest::writeRaw;

std::string trimmed(std::string text) {
    // STRIP changes its argument, so the text is taken by value and the caller's entry stays as it
    // was.
    STRIP(text);
    return text;
}

int tonesAt(int frequency) {
    int count = 0;
    for (const SoundLogEntry& entry : soundLog()) count += entry.kind == SoundKind::tone && entry.frequency == frequency;
    return count;
}

// Scores fall strictly from 900 to 500, so the place of a new score is never in doubt: 750 goes
// third, 650 fourth, and 499 misses the board.
const std::vector<BoardEntry> fiveEntries = {
    {"AAA", "1", "900"}, {"BBB", "2", "800"}, {"CCC", "3", "700"}, {"DDD", "4", "600"}, {"EEE", "5", "500"}};

std::string entryLine(const BoardEntry& entry, const char* lineEnd = "\r\n") {
    // Each field is scrambled by itself, so the key starts again at its first byte after every
    // comma. The commas and the line end stay plain, which is what lets a reader split the line
    // before unscrambling it.
    return scrambleField(entry.initials) + "," + scrambleField(entry.level) + "," + scrambleField(entry.score) + lineEnd;
}

class ScoreBoardTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again for each one: the case before may have stopped
    // with page 1 shown, and its tones would be added to the next count.
    void SetUp() override {
        test::prepareGameScreen();
        selectTextPage(page0Start);
        showPage(page0Start);
        clearSoundLog();
    }

    // The board after a game: score and level of the game, keys for the initials and the
    // board's any-key; true when it went on to the play-again question.
    bool afterGame(double score, int level, const std::string& keys) {
        game.score = score;
        game.level = static_cast<int16_t>(level);
        // Set to 1 before each call, because a new entry turns it to 2 and the tests tell the two
        // outcomes apart by it.
        game.boardMode = 1;
        test::setKeyScript(keys);
        try {
            showScoreBoardAfterGame();
        } catch (const headless::Stop& stop) {
            // Running out of keys is the expected end, since the scripts hold none for the
            // play-again question. A stop for another reason fails the test.
            EXPECT_EQ(stop.reason, "keys");
        }
        // The board is on page 1 and the question on page 0. A script that ran dry while the board
        // still waited for a key or for initials would leave page 1 shown and give false.
        return shownPage() == 0 && textPage() == 0;
    }

    // The board as page 1 shows it, rank by rank, with nothing after each text.
    static void expectBoardShown(const std::vector<BoardEntry>& entries) {
        // Ranks 1 to 5 stand in rows 17 to 21, so the list passed in must hold at least five
        // entries.
        for (int rank = 1; rank <= 5; ++rank) {
            const BoardEntry& entry = entries[rank - 1];
            // Pads to three characters so that the score column stays put. Initials longer than
            // three would make the unsigned subtraction wrap.
            std::string initials = entry.initials + std::string(3 - entry.initials.size(), ' ');
            // The blank at the end is part of the check: after "900 " a digit left over from a
            // longer score would show up as a mismatch.
            std::string line = numberToText(rank) + ":  " + initials + "    " + entry.score + " ";
            EXPECT_EQ(pageText(1, 16 + rank, 42, static_cast<int>(line.size()), 11, 1), line) << "rank " << rank;
            // The game writes levels with a blank in front, as " 3", but shows them from column 64
            // without it, as "3".
            std::string level = trimmed(entry.level) + " ";
            EXPECT_EQ(pageText(1, 16 + rank, 64, static_cast<int>(level.size()), 11, 1), level) << "rank " << rank;
        }
    }

    test::ScratchFolder folder;
};

TEST_F(ScoreBoardTest, MissingFileIsCreatedScrambledAndTheViewReturnsToPlay) {
    // Waiting for the key: the board is on page 1 with its prompt.
    test::setKeyScript("");
    // With no key to answer the prompt the call ends by Stop, which leaves the board on page 1 to
    // be looked at. The file has been made by then.
    EXPECT_THROW(showScoreBoardDuringPlay(), headless::Stop);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(pageText(1, 13, 45, 22, 4, 15), " TILTBLOX SCORE BOARD ");
    EXPECT_EQ(pageText(1, 15, 44, 25, 14, 1), "  NAME    SCORE     LEVEL");
    EXPECT_EQ(pageText(1, 19, 3, 23, 15, 1), "< ANY KEY TO CONTINUE >");
    expectBoardShown(defaultBoard());

    const std::string content = readRaw(scoreBoardFile);
    auto lines = boardFields(content);
    // One header line and five entries.
    ASSERT_EQ(lines.size(), 6u);
    ASSERT_EQ(lines[0].size(), 4u);
    for (const std::string& field : lines[0]) {
        std::string header = unscrambleField(field);
        EXPECT_FALSE(header.empty());
        // The header is held to four fields of digits; their values are left open.
        EXPECT_EQ(header.find_first_not_of("0123456789"), std::string::npos) << header;
    }
    EXPECT_EQ(boardEntries(content), defaultBoard());
    for (unsigned char byte : content) {
        if (byte != ',' && byte != '\r' && byte != '\n') {
            // Bytes below 128 would be plain ASCII. With every field byte at 128 or above, none
            // can be mistaken for a comma, CR or LF either.
            EXPECT_GE(byte, 128) << "a field byte in plain text";
        }
    }

    // One key later the play page is back; the file is not written again.
    test::prepareGameScreen();
    // The Stop above left page 1 shown, so both pages are set back before the second view.
    selectTextPage(page0Start);
    showPage(page0Start);
    test::setKeyScript("wait left");
    showScoreBoardDuringPlay();
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
    // Checks 25 cells where the prompt took 23, so the two beyond its end must be background as
    // well.
    EXPECT_EQ(pageText(1, 19, 3, 25, 1, 1), std::string(25, ' '));
    EXPECT_EQ(readRaw(scoreBoardFile), content);
}

TEST_F(ScoreBoardTest, ScrambleIsItsOwnInverseAndHidesTheText) {
    // The 17-character text runs through the 8-byte key twice and on to its first byte again,
    // which tests the wrap; the short ones use just the start of the key.
    for (std::string text : {"___", "0", " 12", "1234567890", "abc?", "zzzzzzzzzzzzzzzzz"}) {
        std::string once = text;
        scramble(once, scoreBoardKey);
        // The test kit does the same XOR in its own code, so an error in scramble() that merely
        // undid itself would still be caught here.
        EXPECT_EQ(once, scrambleField(text));
        for (unsigned char byte : once) EXPECT_GE(byte, 128) << text;
        std::string twice = once;
        scramble(twice, scoreBoardKey);
        EXPECT_EQ(twice, text);
    }
    std::string empty;
    scramble(empty, scoreBoardKey);
    EXPECT_EQ(empty, "");
    std::string noKey = "ABC";
    scramble(noKey, "");
    EXPECT_EQ(noKey, "ABC");
}

TEST_F(ScoreBoardTest, NewEntryIsTypedSortedInAndWritten) {
    const std::vector<BoardEntry> descending = {
        {"AAA", "1", "90"}, {"BBB", "2", "80"}, {"CCC", "3", "70"}, {"DDD", "4", "60"}, {"EEE", "5", "50"}};
    const std::vector<BoardEntry> withTies = {
        {"AAA", "1", "100"}, {"BBB", "2", "50"}, {"CCC", "3", "50"}, {"DDD", "4", "30"}, {"EEE", "5", "30"}};
    const std::vector<BoardEntry> fresh = defaultBoard();
    const BoardEntry none{"___", "0", "0"};
    struct Case {
        const char* what;
        std::vector<BoardEntry> board;  // empty: no file yet
        double score;
        int level;
        const char* keys;
        // Characters accepted, not keys pressed. The key-range case sends '/' (47) and '{' (123),
        // just outside, and '0' (48) and 'z' (122), just inside, so it counts 2.
        int typed;
        std::vector<BoardEntry> expected;
    } cases[] = {
        {"new file, three letters", {}, 120, 3, "wait A\nwait B\nwait C\nwait x", 3,
         {{"ABC", " 3", "120"}, none, none, none, none}},
        {"equal to the lowest", descending, 50, 6, "wait N\nwait E\nwait W\nwait x", 3,
         {descending[0], descending[1], descending[2], descending[3], {"NEW", " 6", "50"}}},
        {"ties in the middle", withTies, 30, 7, "wait N\nwait E\nwait W\nwait x", 3,
         {withTies[0], withTies[1], withTies[2], {"NEW", " 7", "30"}, withTies[4]}},
        {"return alone", fresh, 10, 1, "wait enter\nwait x", 0,
         {{"???", " 1", "10"}, none, none, none, none}},
        {"two characters", fresh, 10, 2, "wait x\nwait 9\nwait enter\nwait x", 2,
         {{"x9 ", " 2", "10"}, none, none, none, none}},
        {"lower case kept", fresh, 10, 2, "wait a\nwait b\nwait c\nwait x", 3,
         {{"abc", " 2", "10"}, none, none, none, none}},
        {"keys outside 48..122 ignored",
         fresh, 10, 2, "wait space\nwait -\nwait left\nwait /\nwait {\nwait 0\nwait z\nwait enter\nwait x", 2,
         {{"0z ", " 2", "10"}, none, none, none, none}},
        {"best score goes first", descending, 1000, 12, "wait T\nwait O\nwait P\nwait x", 3,
         {{"TOP", " 12", "1000"}, descending[0], descending[1], descending[2], descending[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Removes the board of the case before; otherwise the case with no file would find that
        // one.
        std::remove(scoreBoardFile);
        if (!c.board.empty()) writeRaw(scoreBoardFile, boardFile(c.board));
        EXPECT_TRUE(afterGame(c.score, c.level, c.keys)) << "the play-again question follows";
        EXPECT_EQ(boardEntries(readRaw(scoreBoardFile)), c.expected);
        EXPECT_EQ(game.boardMode, 2);
        expectBoardShown(c.expected);  // shown again with the new entry
        waitTicks(20);                 // let the last tones sound
        // One tone at 200 for the entry as a whole, and one at 100 for each accepted character, so
        // ignored keys and Enter must add none to the latter.
        EXPECT_EQ(tonesAt(200), 1);
        EXPECT_EQ(tonesAt(100), c.typed);
    }
}

TEST_F(ScoreBoardTest, InitialsPromptFlashesThenTakesKeys) {
    game.score = 10;
    game.boardMode = 1;
    // One initial is typed and then the script runs dry, which freezes the prompt half filled in.
    test::setKeyScript("wait Q");
    EXPECT_THROW(showScoreBoardAfterGame(), headless::Stop);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(pageText(1, 19, 3, 21, 15, 1), "YOU ARE IN THE TOP 5!");
    EXPECT_EQ(pageText(1, 21, 2, 24, 15, 1), "INPUT YOUR INITIALS: -> ");
    // The prompt takes 24 cells from column 2, so the first initial lands in column 26. It is
    // drawn in colour 14, while the two open places keep colour 15.
    EXPECT_EQ(pageText(1, 21, 26, 1, 14, 1), "Q");
    EXPECT_EQ(pageText(1, 21, 27, 2, 15, 1), "__");
}

TEST_F(ScoreBoardTest, ScoresThatDoNotQualifyAskForNothing) {
    struct Case {
        const char* what;
        std::vector<BoardEntry> board;
        double score;
    } cases[] = {
        {"score 0 on a new board", defaultBoard(), 0},
        {"below the lowest", fiveEntries, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string content = boardFile(c.board);
        writeRaw(scoreBoardFile, content);
        // Had the game asked for initials, 'A' would have been taken as the first of them and the
        // script would have run out on page 1, giving false.
        EXPECT_TRUE(afterGame(c.score, 4, "wait A")) << "one key leads to the question";
        EXPECT_EQ(readRaw(scoreBoardFile), content);
        EXPECT_EQ(game.boardMode, 1);
        expectBoardShown(c.board);
    }
}

// A damaged file: every entry that reads correctly is kept, the default fills the rest,
// and the file stays as it is until a new entry is written.
TEST_F(ScoreBoardTest, DamagedFileKeepsWhatReadsAndIsLeftAlone) {
    // An empty list gives the header line alone, to which each case adds its own entries.
    const std::string header = boardFile({});
    const BoardEntry none{"___", "0", "0"};
    const auto& v = fiveEntries;
    std::string allEntries;
    for (const BoardEntry& entry : v) allEntries += entryLine(entry);
    std::string lineFeedsOnly;
    for (const BoardEntry& entry : v) lineFeedsOnly += entryLine(entry, "\n");
    std::string carriageReturnsOnly;
    for (const BoardEntry& entry : v) carriageReturnsOnly += entryLine(entry, "\r");
    // An entry that begins before the 64 KiB the board is read from and ends after it, cut
    // within its score: "ZZZ 12 98765" must not come back as "ZZZ 12 98".
    const BoardEntry straddler{"ZZZ", "12", "98765"};
    const std::string beforeLimit = header + entryLine(v[0]) + entryLine(v[1]);
    // The bytes of "ZZZ,12,98", 9 in all. Scrambling keeps the length of a field, so the sum holds
    // for the file as well.
    const size_t cutInScore = 3 + 1 + 2 + 1 + 2;  // initials, comma, level, comma, two digits
    // The filler takes up what is left of 65536 bytes after the first entries, its own CR LF and
    // those 9 bytes, so the straddler starts at byte 65527 and the limit falls between "98" and
    // "765".
    const std::string straddling =
        beforeLimit + std::string(64 * 1024 - cutInScore - beforeLimit.size() - 2, 'x') + "\r\n" + entryLine(straddler);
    // A board without its header whose first entry has digits for initials, as typed.
    const BoardEntry digits{"007", "5", "60"};
    const std::string digitsFirst = entryLine(digits) + entryLine(v[0]) + entryLine(v[1]) + entryLine(v[2]) + entryLine(v[3]);
    // Entries are shown in file order, not sorted: 007 with 60 points stays above AAA with 900.
    // Bad lines are skipped and later entries move up, so the defaults come last. Plain text is
    // refused because it does not unscramble to a valid entry. A blank inside the initials is
    // refused too, though the game itself writes blanks at their end, as in "x9 ".
    struct Case {
        const char* what;
        std::string content;
        std::vector<BoardEntry> shown;
    } cases[] = {
        {"two entry lines only", header + entryLine(v[0]) + entryLine(v[1]), {v[0], v[1], none, none, none}},
        {"entry with a missing field",
         header + entryLine(v[0]) + scrambleField("BBB") + "," + scrambleField("2") + "\r\n" + entryLine(v[2]) +
             entryLine(v[3]) + entryLine(v[4]),
         {v[0], v[2], v[3], v[4], none}},
        {"entry with a field too many", header + entryLine(v[0]) + entryLine(v[1]) + entryLine(v[2]) +
                                            entryLine(v[3]) + entryLine(v[4]).insert(0, scrambleField("X") + ","),
         {v[0], v[1], v[2], v[3], none}},
        {"unscrambled entry", header + "AAA,1,900\r\n" + entryLine(v[1]) + entryLine(v[2]) + entryLine(v[3]) +
                                  entryLine(v[4]),
         {v[1], v[2], v[3], v[4], none}},
        {"level not a number", header + entryLine({"AAA", "1x", "900"}) + entryLine(v[1]),
         {v[1], none, none, none, none}},
        {"score not a number", header + entryLine({"AAA", "1", "-900"}) + entryLine(v[1]),
         {v[1], none, none, none, none}},
        {"initials with a blank inside", header + entryLine({"A B", "1", "900"}) + entryLine(v[1]),
         {v[1], none, none, none, none}},
        {"initials outside the typed range", header + entryLine({"a~b", "1", "900"}) + entryLine({"", "1", "5"}) +
                                                 entryLine(v[1]),
         {v[1], none, none, none, none}},
        {"byte 0 after a field, dropped as in every field",
         header + scrambleField("AAA") + "," + scrambleField("1") + "," + scrambleField("900") +
             std::string(1, '\0') + "\r\n" + entryLine(v[1]),
         {v[0], v[1], none, none, none}},
        {"byte 0 before a field and in a line end",
         header + std::string(1, '\0') + scrambleField("AAA") + "," + scrambleField("1") + "," +
             scrambleField("900") + "\r" + std::string(1, '\0') + "\n" + entryLine(v[1]),
         {v[0], v[1], none, none, none}},
        {"no header", allEntries, v},
        {"line feeds only", header + lineFeedsOnly, v},
        {"carriage returns only", header + carriageReturnsOnly, v},
        {"header with three fields", scrambleField("1") + "," + scrambleField("5") + "," + scrambleField("3") +
                                         "\r\n" + allEntries,
         v},
        {"header with a negative number", scrambleField("-1") + "," + scrambleField("5") + "," +
                                              scrambleField("3") + "," + scrambleField("0") + "\r\n" + allEntries,
         v},
        {"blank lines between entries", header + "\r\n" + entryLine(v[0]) + "\r\n\r\n" + entryLine(v[1]) +
                                            "   \r\n" + entryLine(v[2]) + "\n" + entryLine(v[3]) + entryLine(v[4]),
         v},
        {"junk lines between entries", header + entryLine(v[0]) + "junk\r\n" + entryLine(v[1]) + entryLine(v[2]) +
                                           "more junk\r\n" + entryLine(v[3]) + entryLine(v[4]),
         v},
        {"an entry cut by the read limit", straddling, {v[0], v[1], none, none, none}},
        {"no header, digits for the first initials", digitsFirst, {digits, v[0], v[1], v[2], v[3]}},
        {"header, then digits for the first initials", header + digitsFirst, {digits, v[0], v[1], v[2], v[3]}},
        {"empty", "", defaultBoard()},
        {"one line of junk", std::string(300, '\x07'), defaultBoard()},
        {"huge", header + allEntries + std::string(70000, 'x'), v},
        {"huge with more lines", header + allEntries + allEntries + std::string(200000, '\n'), v},
        {"huge in the middle", header + entryLine(v[0]) + entryLine(v[1]) + std::string(100000, 'x') +
                                   "\r\n" + entryLine(v[2]),
         {v[0], v[1], none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeRaw(scoreBoardFile, c.content);
        // A single key is enough, as viewing the board during play asks for no initials.
        test::setKeyScript("wait x");
        showScoreBoardDuringPlay();
        EXPECT_EQ(shownPage(), 0) << "back to play after one key";
        expectBoardShown(c.shown);
        // Viewing must not repair the file, not even when entries were dropped or defaults filled
        // in.
        EXPECT_EQ(readRaw(scoreBoardFile), c.content);
    }

    // The first new entry rewrites the file with what was kept.
    const struct {
        // A score of 750 goes between 800 and 700. Where five entries were kept, the lowest
        // leaves: EEE with 500 in one case, and 007 with 60 in the digits case although it stood
        // first.
        const char* what;
        std::string content;
        std::vector<BoardEntry> written;
    } rewrites[] = {
        {"junk between", header + entryLine(v[0]) + "garbage\r\n" + entryLine(v[1]),
         {v[0], v[1], {"Z  ", " 8", "750"}, none, none}},
        {"junk after, past 64 KiB", header + entryLine(v[0]) + entryLine(v[1]) + std::string(70000, 'x'),
         {v[0], v[1], {"Z  ", " 8", "750"}, none, none}},
        {"carriage returns only", header + carriageReturnsOnly, {v[0], v[1], {"Z  ", " 8", "750"}, v[2], v[3]}},
        {"an entry cut by the read limit", straddling, {v[0], v[1], {"Z  ", " 8", "750"}, none, none}},
        {"no header, digits for the first initials", digitsFirst, {v[0], v[1], {"Z  ", " 8", "750"}, v[2], v[3]}},
    };
    for (const auto& r : rewrites) {
        SCOPED_TRACE(r.what);
        SetUp();
        writeRaw(scoreBoardFile, r.content);
        EXPECT_TRUE(afterGame(750, 8, "wait Z\nwait enter\nwait x"));
        // boardEntries insists on six lines ending in CR LF, so this also shows that the odd line
        // ends and the junk are gone from the rewritten file.
        EXPECT_EQ(boardEntries(readRaw(scoreBoardFile)), r.written);
    }
}

TEST_F(ScoreBoardTest, BoardThatCannotBeWrittenIsShownFromMemory) {
    // Destroyed at the end of the test body, before the fixture's folder, which has to be writable
    // again by then.
    persisttest::ReadOnlyFolder readOnly(folder.path);
    if (!readOnly.ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly.why;

    // No file and none can be made: the default board is shown all the same.
    test::setKeyScript("wait x");
    showScoreBoardDuringPlay();
    EXPECT_FALSE(fileExists(scoreBoardFile));
    expectBoardShown(defaultBoard());

    // A new entry that cannot be written still appears on the board.
    SetUp();
    // On the default board 300 qualifies, so the initials are asked for even though the result
    // cannot be stored.
    EXPECT_TRUE(afterGame(300, 5, "wait M\nwait E\nwait enter\nwait x"));
    EXPECT_FALSE(fileExists(scoreBoardFile));
    const BoardEntry none{"___", "0", "0"};
    // With no file to read back, this entry can have come only from memory.
    expectBoardShown({{"ME ", "5", "300"}, none, none, none, none});
}

TEST_F(ScoreBoardTest, ExistingBoardInReadOnlyFolderKeepsItsFile) {
    const std::string content = boardFile(fiveEntries);
    // Must come before the folder is locked, or the test could not put its own file there.
    writeRaw(scoreBoardFile, content);
    persisttest::ReadOnlyFolder readOnly(folder.path);
    if (!readOnly.ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly.why;

    EXPECT_TRUE(afterGame(650, 9, "wait K\nwait I\nwait D\nwait x"));
    // As the file keeps its old entries, the board checked below cannot have been read back from
    // it.
    EXPECT_EQ(readRaw(scoreBoardFile), content);
    const auto& v = fiveEntries;
    // 650 falls between 700 and 600, so KID is fourth, DDD moves to fifth and EEE leaves the
    // board.
    expectBoardShown({v[0], v[1], v[2], {"KID", "9", "650"}, v[3]});
}

}  // namespace
}  // namespace tiltblox
