// reliability_hostile_test.cpp - whatever is put at the name of one of the game's files (a
// FIFO, a device, a socket, a folder, links of every sort, a file nobody may read, a file far
// too big), the game neither hangs nor loses what it keeps: each such name is taken as a
// missing or damaged file, and whatever is there stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "special_files.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::pageText;
using persisttest::readRaw;
using persisttest::writeRaw;
using specialtest::Kind;

const char* const failureText = "TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES... TILTBLOX.OV0 & TILTBLOX.OV1";

// What the game does with each of its files, played as a player would; "" when it behaved.
std::string pictureRefused() {
    const sim::RunResult run = test::runProgram("");
    if (run.reason != "exit" || run.status != 1) return "the game started (" + run.reason + ")";
    if (headless::textScreenLines().empty() || headless::textScreenLines().front() != failureText) {
        return "no start-up message";
    }
    return "";
}

std::string pictureLoaded() {
    const sim::RunResult run = test::runProgram("");
    if (run.reason != "keys") return "the game did not reach the title prompt (" + run.reason + ")";
    return "";
}

// No offer: the L goes to the title prompt and level 1 is played.
std::string savedGameNotOffered() {
    const sim::RunResult run = test::runProgram("wait L", "10:00:00.00", 300);
    if (run.reason != "until") return "the saved-game offer came up";
    if (game.level != 1 || game.score != 0) return "a saved game was loaded";
    return "";
}

// Offered (the file is there), but nothing is loaded from it.
std::string savedGameLoadsNothing() {
    const sim::RunResult run = test::runProgram("wait L", "10:00:00.00", 300);
    if (run.reason != "keys") return "no saved-game offer";
    if (game.level != 1 || game.score != 0) return "a saved game was loaded";
    return "";
}

// The board's five ranks as page 1 shows them (initials, blanks, score).
std::string boardShown(const std::vector<std::string>& ranks) {
    for (int rank = 1; rank <= 5; ++rank) {
        const std::string expected = numberToText(rank) + ":  " + ranks[rank - 1];
        const std::string shown = pageText(1, 16 + rank, 42, static_cast<int>(expected.size()), 11, 1);
        if (shown != expected) return "rank " + std::to_string(rank) + " shows \"" + shown + "\", not \"" + expected + "\"";
    }
    return "";
}

// Viewed during play, then after a game with 500 points under "ABC": the board shows `before`
// and then `after`, with the new entry.
std::string boardKeepsItsEntries(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    test::prepareGameScreen();
    game.boardMode = 0;
    test::setKeyScript("wait x");
    showScoreBoardDuringPlay();
    std::string fault = boardShown(before);
    if (!fault.empty()) return "during play: " + fault;

    test::prepareGameScreen();
    game.boardMode = 1;
    game.score = 500;
    game.level = 3;
    game.soundOff = 1;
    test::setKeyScript("wait A\nwait B\nwait C\nwait x");
    try {
        showScoreBoardAfterGame();
    } catch (const headless::Stop&) {
    }
    fault = boardShown(after);
    if (!fault.empty()) return "after a game: " + fault;
    return "";
}

const std::vector<std::string> defaultRanks(5, "___    0 ");
const std::vector<std::string> newEntryRanks = {"ABC    500 ", "___    0 ", "___    0 ", "___    0 ", "___    0 "};

struct ReadName {
    const char* name;
    const char* file;
    std::string (*whenSpecial)();
};

const ReadName readNames[] = {
    {"GamePicture", gamePictureFile, pictureRefused},
    {"TitlePicture", titlePictureFile, pictureRefused},
    {"SavedGame", savedGameFile, savedGameNotOffered},
    {"ScoreBoard", scoreBoardFile, [] { return boardKeepsItsEntries(defaultRanks, newEntryRanks); }},
    {"RestartMarker", restartMarkerFile, pictureLoaded},
};

struct HostileCase {
    ReadName name;
    specialtest::KindCase kind;
};

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    for (const ReadName& name : readNames) {
        for (const specialtest::KindCase& kind : specialtest::kinds) cases.push_back({name, kind});
    }
    return cases;
}

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name.name << " " << c.kind.name; }

class SpecialAtReadName : public ::testing::TestWithParam<HostileCase> {
  protected:
    test::ScratchFolder folder;
};

// Every read name holding every kind of thing that is not a plain file the game may read: no
// hang, the game takes the name as missing, and the thing stays exactly as it was.
TEST_P(SpecialAtReadName, CountsAsMissingAndIsLeftAlone) {
    const HostileCase& c = GetParam();
    const std::string made = specialtest::makeSpecial(c.kind.kind, c.name.file, "TILTBLOX");
    if (!made.empty()) GTEST_SKIP() << "cannot make it here: " << made;
    const std::string before = specialtest::whatIsAt(c.name.file);

    const std::string fault = specialtest::inGuardedChild(folder.path, c.name.whenSpecial);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(specialtest::whatIsAt(c.name.file), before) << "what was at the name changed";
}

INSTANTIATE_TEST_SUITE_P(Names, SpecialAtReadName, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& each) {
                             return std::string(each.param.name.name) + each.param.kind.name;
                         });

// ---------------------------------------------------------------- files far too big

std::string scrambled(const std::string& text) { return persisttest::scrambleField(text); }

std::string boardLine(const std::string& initials, const std::string& level, const std::string& score) {
    return scrambled(initials) + "," + scrambled(level) + "," + scrambled(score) + "\r\n";
}

std::string pictureBytes(const char* name) { return readRaw(name); }

struct Oversized {
    const char* name;
    const char* file;
    std::string (*content)();
    std::string (*check)();
};

const std::string junk(1 << 20, 'j');

const Oversized oversized[] = {
    {"GamePicture", gamePictureFile, [] { return pictureBytes(gamePictureFile) + junk + junk; }, pictureLoaded},
    {"TitlePicture", titlePictureFile, [] { return pictureBytes(titlePictureFile) + junk + junk; }, pictureLoaded},
    {"SavedGame", savedGameFile, [] { return " 4 \r\n 2730 \r\n 0 \r\n" + junk; }, savedGameLoadsNothing},
    {"ScoreBoard", scoreBoardFile,
     [] {
         return scrambled("1") + "," + scrambled("5") + "," + scrambled("3") + "," + scrambled("0") + "\r\n" +
                boardLine("AAA", "9", "900") + boardLine("BBB", "8", "800") + junk;
     },
     [] {
         const std::string none = "___    0 ";
         return boardKeepsItsEntries({"AAA    900 ", "BBB    800 ", none, none, none},
                                     {"AAA    900 ", "BBB    800 ", "ABC    500 ", none, none});
     }},
    {"RestartMarker", restartMarkerFile, [] { return " 0 \r\n" + junk; }, pictureLoaded},
};

void PrintTo(const Oversized& c, std::ostream* out) { *out << c.name; }

class OversizedFile : public ::testing::TestWithParam<Oversized> {
  protected:
    test::ScratchFolder folder;
};

// A file far larger than the game ever writes is read within a bound: no hang, no memory
// spent on it, and what its first lines hold is kept.
TEST_P(OversizedFile, IsReadWithinABoundAndKeepsItsFirstLines) {
    const Oversized& c = GetParam();
    writeRaw(c.file, c.content());
    const std::string fault = specialtest::inGuardedChild(folder.path, c.check);
    EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(Names, OversizedFile, ::testing::ValuesIn(oversized),
                         [](const ::testing::TestParamInfo<Oversized>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace tiltblox
