// desktop_replays_test.cpp - the index that ties board entries and the saved game to their
// recordings, and which recordings a full folder lets go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/replays.h"

namespace tiltblox {
namespace {

using desktop::IndexLine;

// The names come back in index order with repeats kept, so the comparisons below check order and
// count as well as which recordings are named.
std::vector<std::string> recordingsIn(const std::vector<IndexLine>& index, const char* what) {
    std::vector<std::string> names;
    for (const IndexLine& line : index)
        if (line.what == what) names.push_back(line.recording);
    return names;
}

struct TieCase {
    const char* name;
    // Board lines from top to bottom, as they stood before and after the run.
    std::vector<std::string> before, after;
    bool wroteSavedGame;
    std::vector<std::string> earned;        // board lines the run earned
    std::vector<std::string> entriesAfter;  // the recordings of the index's entries afterwards
    std::vector<std::string> savedAfter;    // ... and of the saved game
};

// An index entry lasts as long as its line is still on the board. With NEW, AAA, CCC afterwards,
// BBB's line goes, AAA keeps one.tbr, and the two earned lines each add run.tbr after it, so
// entries follow the order they were tied in, not board order. Equal lines are counted: one AAA
// before and two after make one earned line.
TEST(DesktopReplaysTest, EachNewBoardEntryLeadsToTheRunThatEarnedIt) {
    // The index before each run: two entries from earlier runs (AAA and BBB) and a saved game.
    const std::vector<IndexLine> earlier = {{"entry", desktop::hexOf("AAA,5,900"), "one.tbr"},
                                            {"entry", desktop::hexOf("BBB,3,500"), "two.tbr"},
                                            {"saved", "-", "two.tbr"}};
    // The last line has no entry in the index above, and while it stays on the board it is not
    // counted as earned.
    const std::vector<std::string> board = {"AAA,5,900", "BBB,3,500", "___,0,0"};
    const TieCase cases[] = {
        {"nothing earned", board, board, false, {}, {"one.tbr", "two.tbr"}, {"two.tbr"}},
        {"a new entry pushes the last out", board, {"AAA,5,900", "NEW,4,700", "BBB,3,500"}, false, {"NEW,4,700"},
         {"one.tbr", "two.tbr", "run.tbr"}, {"two.tbr"}},
        {"an entry pushed off the board leads nowhere", board, {"NEW,9,990", "AAA,5,900", "CCC,4,600"}, false,
         {"NEW,9,990", "CCC,4,600"}, {"one.tbr", "run.tbr", "run.tbr"}, {"two.tbr"}},
        {"an entry equal to an old one is new too", board, {"AAA,5,900", "AAA,5,900", "BBB,3,500"}, false,
         {"AAA,5,900"}, {"one.tbr", "two.tbr", "run.tbr"}, {"two.tbr"}},
        {"a saved game comes from the run that wrote it", board, board, true, {}, {"one.tbr", "two.tbr"}, {"run.tbr"}},
        {"a board made anew: every line is new", {}, {"ZZZ,2,100"}, false, {"ZZZ,2,100"}, {"run.tbr"}, {"two.tbr"}},
    };
    for (const TieCase& c : cases) {
        // tieRun changes the index in place, so each case starts from a fresh copy.
        std::vector<IndexLine> index = earlier;
        const std::vector<std::string> earned = desktop::tieRun(index, c.before, c.after, c.wroteSavedGame, "run.tbr");
        EXPECT_EQ(earned, c.earned) << c.name;
        EXPECT_EQ(recordingsIn(index, "entry"), c.entriesAfter) << c.name;
        EXPECT_EQ(recordingsIn(index, "saved"), c.savedAfter) << c.name;
        // What is written reads back the same.
        const std::vector<IndexLine> back = desktop::parseIndex(desktop::indexText(index));
        // A line that parseIndex refused would be absent from the second text, so equal texts show
        // that every line tieRun leaves can be read again.
        EXPECT_EQ(desktop::indexText(back), desktop::indexText(index)) << c.name;
    }
}

TEST(DesktopReplaysTest, ADamagedIndexKeepsOnlyItsGoodLines) {
    // Refused here are a line with no fields, an entry without a recording, a recording given as a
    // path, an unknown kind and a line with one field too many.
    const std::string text =
        "entry 414141 one.tbr\n"
        "garbage\n"
        "entry 4242\n"
        "entry 4343 ../../etc/passwd\n"
        "saved - two.tbr\n"
        "other 44 three.tbr\n"
        "entry 45 four.tbr five.tbr\n";
    const std::vector<IndexLine> lines = desktop::parseIndex(text);
    // The check must stop the test, since the lines below index both elements.
    ASSERT_EQ(lines.size(), 2u) << desktop::indexText(lines);
    EXPECT_EQ(lines[0].recording, "one.tbr");
    EXPECT_EQ(lines[1].what, "saved");
}

struct PruneCase {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> tied;
    // Tied recordings count towards this number but are never pruned, so more than this many can
    // remain: with three of five tied and keep at 1, the two untied go and three stay.
    int keep;
    std::vector<std::string> pruned;
};

TEST(DesktopReplaysTest, AFullFolderLetsTheOldestGoButNeverOneTiedToTheBoard) {
    // The names are out of order on purpose, as age is read from the name and not from the place
    // in the list. The one ending in -2 is expected to go before its namesake, as '-' sorts before
    // '.'.
    const std::vector<std::string> five = {"20261218-100000.tbr", "20261218-090000.tbr", "20261219-080000.tbr",
                                           "20261217-230000.tbr", "20261218-100000-2.tbr"};
    const PruneCase cases[] = {
        {"room for all", five, {}, 5, {}},
        {"the two oldest go", five, {}, 3, {"20261217-230000.tbr", "20261218-090000.tbr"}},
        {"a tied one stays, the next oldest goes",
         five,
         {"20261217-230000.tbr"},
         3,
         {"20261218-090000.tbr", "20261218-100000-2.tbr"}},
        {"more tied than kept: only the untied go",
         five,
         {"20261217-230000.tbr", "20261218-090000.tbr", "20261219-080000.tbr"},
         1,
         {"20261218-100000-2.tbr", "20261218-100000.tbr"}},
        {"keep one", five, {}, 1,
         {"20261217-230000.tbr", "20261218-090000.tbr", "20261218-100000-2.tbr", "20261218-100000.tbr"}},
    };
    // The order of the result is checked too: oldest first.
    for (const PruneCase& c : cases) EXPECT_EQ(desktop::recordingsToPrune(c.names, c.tied, c.keep), c.pruned) << c.name;
}

}  // namespace
}  // namespace tiltblox
