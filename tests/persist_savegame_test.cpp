// persist_savegame_test.cpp - saving between levels, the offer at start, and files that are
// damaged or cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::countColour;
using persisttest::pageText;
using persisttest::readRaw;
using persisttest::writeRaw;

// Level, score and bonus base, one number per line, with a blank before and after the digits. That
// makes 3+2, 6+2 and 3+2 bytes, 18 in all, which the size check below relies on.
const std::string savedLevel4 = " 4 \r\n 2730 \r\n 0 \r\n";

// The message cell row 8, columns 2.. of page 0, in pixels.
int messagePixels(int colour, int width) {
    // Row 8 covers y 98 to 111 and column 2 starts at x 8, so 7 characters span x 8 to 63: 56 x 14
    // = 784 pixels. A fully erased message has all of them in the background colour.
    return countColour(0, 8, 7 * 14, 8 + width * 8 - 1, 8 * 14 - 1, colour);
}

int tonesAt(int frequency) {
    int count = 0;
    // A comparison adds 1 or 0, so other sound kinds and other frequencies count nothing. The
    // count runs from the last clearSoundLog().
    for (const SoundLogEntry& entry : soundLog()) count += entry.kind == SoundKind::tone && entry.frequency == frequency;
    return count;
}

class SavedGameTest : public ::testing::Test {
protected:
    // Also called by hand inside a test to get a fresh screen, page and sound log between two
    // steps.
    void SetUp() override {
        test::prepareGameScreen();
        selectTextPage(page0Start);
        clearSoundLog();
    }
    void setGame(int level, double score, double bonusBase) {
        // The level is held in 16 bits, so 32767 is the highest a test can pass without changing
        // its value.
        game.level = static_cast<int16_t>(level);
        game.score = score;
        game.bonusBase = bonusBase;
    }
    // gtest builds a new fixture for each test, so no save file carries over from one test to the
    // next.
    test::ScratchFolder folder;
};

TEST_F(SavedGameTest, SaveWritesThreeNumberLinesFlashesAndSounds) {
    setGame(4, 2730, 0);
    saveGame();
    EXPECT_EQ(readRaw(savedGameFile), savedLevel4);
    EXPECT_EQ(readRaw(savedGameFile).size(), 18u);
    EXPECT_EQ(tonesAt(300), 1);
    EXPECT_EQ(messagePixels(1, 7), 7 * 8 * 14) << "the confirmation is erased at the end";

    // Saving again at the same prompt writes the same bytes; silent with the sound off.
    game.soundOff = 1;
    clearSoundLog();
    saveGame();
    EXPECT_EQ(readRaw(savedGameFile), savedLevel4);
    EXPECT_EQ(tonesAt(300), 0);
}

TEST_F(SavedGameTest, ConfirmationIsShownWhileItFlashes) {
    setGame(4, 2730, 0);
    // Stopping five ticks into the save throws out of saveGame() before it erases its message, so
    // the page can still be read. Left to finish, it would leave nothing but background there.
    headless::setStopTick(headless::virtualTick() + 5);
    EXPECT_THROW(saveGame(), headless::Stop);
    EXPECT_EQ(pageText(0, 8, 2, 7, 14, 1), "SAVED!!");
}

TEST_F(SavedGameTest, OfferKeysLoadKeepOrEraseTheFile) {
    struct Case {
        const char* keys;
        bool loads;
        bool fileStays;
    } cases[] = {
        {"wait L", true, true},
        {"wait x\nwait space\nwait l", true, true},  // other keys are ignored, lower case works
        {"wait d", false, true},
        {"wait E", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Zeros in the game beforehand mean that a value seen afterwards can have come only from
        // the file.
        setGame(0, 0, 0);
        // Written anew for each case, because the erase case removes it.
        writeRaw(savedGameFile, " 7 \r\n 12345 \r\n 10000 \r\n");
        selectTextPage(page1Start);
        test::setKeyScript(c.keys);
        offerSavedGame();
        EXPECT_EQ(game.level, c.loads ? 7 : 0);
        EXPECT_EQ(game.score, c.loads ? 12345 : 0);
        EXPECT_EQ(game.bonusBase, c.loads ? 10000 : 0);
        EXPECT_EQ(fileExists(savedGameFile), c.fileStays);
        // The four prompt lines are gone from the title page.
        for (int row : {15, 16, 18, 19}) EXPECT_EQ(pageText(1, row, 2, 23, 1, 1), std::string(23, ' ')) << row;
    }
}

TEST_F(SavedGameTest, OfferIsDrawnOnTheTitlePage) {
    writeRaw(savedGameFile, savedLevel4);
    selectTextPage(page1Start);
    // With no key in the script the offer can never be answered, so it ends with Stop while its
    // four lines are still on the page.
    test::setKeyScript("");
    EXPECT_THROW(offerSavedGame(), headless::Stop);
    EXPECT_EQ(pageText(1, 15, 2, 23, 14, 1), "  YOU HAVE A SAVED GAME");
    EXPECT_EQ(pageText(1, 16, 2, 25, 14, 1), "  DO YOU WANT TO LOAD IT?");
    EXPECT_EQ(pageText(1, 18, 2, 25, 11, 1), "   <L>OAD    <D>ONT LOAD ");
    EXPECT_EQ(pageText(1, 19, 2, 25, 11, 1), "         <E>RASE         ");
}

TEST_F(SavedGameTest, SaveAndLoadRoundTrip) {
    for (auto [level, score, base] : {std::tuple{4, 2730.0, 0.0}, {12, 98765.0, 95000.0}, {1, 0.0, 0.0}}) {
        setGame(level, score, base);
        saveGame();
        // Clears what was just saved, so that a load that did nothing could not pass for a good
        // one.
        setGame(0, 0, 0);
        selectTextPage(page1Start);
        test::setKeyScript("wait L");
        offerSavedGame();
        EXPECT_EQ(game.level, level);
        EXPECT_EQ(game.score, score);
        EXPECT_EQ(game.bonusBase, base);
    }
}

// A file the game cannot have written loads nothing and is left alone.
TEST_F(SavedGameTest, DamagedFileLoadsNothingAndStays) {
    // A refused file must change none of the three numbers, even when the first ones read well.
    // The cut files show why the last line end counts: " 27" is a valid number, and without the
    // missing CR LF nothing would tell it from the full 2730. The base must be a multiple of 5000,
    // so 2500 is refused, and 1D+999 is beyond what a double can hold.
    struct Case {
        const char* what;
        std::string content;
        bool loads;
    } cases[] = {
        {"as written", savedLevel4, true},
        {"line feeds only", " 4 \n 2730 \n 0 \n", true},
        {"empty", "", false},
        {"cut in the score", " 4 \r\n 27", false},
        {"last line end missing", " 4 \r\n 2730 \r\n 0 ", false},
        {"two lines", " 4 \r\n 2730 \r\n", false},
        {"words", "level four\r\n 2730 \r\n 0 \r\n", false},
        {"letters after digits", " 4x \r\n 2730 \r\n 0 \r\n", false},
        {"empty line", " 4 \r\n\r\n 0 \r\n", false},
        {"negative level", "-4 \r\n 2730 \r\n 0 \r\n", false},
        {"level too high", " 10000 \r\n 2730 \r\n 0 \r\n", false},
        {"negative score", " 4 \r\n-2730 \r\n 0 \r\n", false},
        {"score with a fraction", " 4 \r\n 2730.5 \r\n 0 \r\n", false},
        {"score not finite", " 4 \r\n 1D+999 \r\n 0 \r\n", false},
        {"base off the 5000 steps", " 4 \r\n 7730 \r\n 2500 \r\n", false},
        {"negative base", " 4 \r\n 7730 \r\n-5000 \r\n", false},
        {"huge", savedLevel4 + std::string(100000, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGame(0, 0, 0);
        writeRaw(savedGameFile, c.content);
        selectTextPage(page1Start);
        test::setKeyScript("wait L");
        offerSavedGame();
        EXPECT_EQ(game.level, c.loads ? 4 : 0);
        EXPECT_EQ(game.score, c.loads ? 2730 : 0);
        // Zero in both outcomes, since the good files hold base 0 too; a base taken from a refused
        // file, such as 2500, would show here.
        EXPECT_EQ(game.bonusBase, 0);
        EXPECT_EQ(readRaw(savedGameFile), c.content);
    }
}

// The quota of the level after the saved one is 50 x level + 550 in 16 bits: a level
// beyond 644 would wrap it, so such a file loads nothing and such a save is not written.
TEST_F(SavedGameTest, OnlyLevelsWhoseQuotaFitsAreLoadedOrSaved) {
    // 644 gives 50 x 644 + 550 = 32750, which fits below 32767; 645 gives 32800, which does not.
    // The last level is the largest the 16-bit field can hold.
    const struct {
        int level;
        bool fits;
    } cases[] = {{643, true}, {644, true}, {645, false}, {9999, false}, {32767, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string file = fileNumber(c.level) + lineEnd + fileNumber(2730) + lineEnd + fileNumber(0) + lineEnd;
        setGame(0, 0, 0);
        writeRaw(savedGameFile, file);
        selectTextPage(page1Start);
        test::setKeyScript("wait L");
        offerSavedGame();
        EXPECT_EQ(game.level, c.fits ? c.level : 0);
        EXPECT_EQ(game.score, c.fits ? 2730 : 0);

        // Saving at that level keeps whatever checkpoint was there when the next start would
        // refuse the new one.
        SetUp();
        // An older valid save is put in place first, so a refused save can be told from one that
        // destroyed the file.
        writeRaw(savedGameFile, savedLevel4);
        setGame(c.level, 2730, 0);
        headless::setStopTick(headless::virtualTick() + 5);
        EXPECT_THROW(saveGame(), headless::Stop);
        // Without this the offer in the next case would still run under a stop tick that has
        // already been reached.
        headless::setStopTick(0);
        EXPECT_EQ(pageText(0, 8, 2, c.fits ? 7 : 11, 14, 1), c.fits ? "SAVED!!" : "SAVE FAILED");
        EXPECT_EQ(readRaw(savedGameFile), c.fits ? file : savedLevel4);
    }
}

TEST_F(SavedGameTest, SaveIntoReadOnlyFolderSaysItFailed) {
    writeRaw(savedGameFile, savedLevel4);
    // A local of the test body, so it is destroyed before the fixture's folder and the folder is
    // writable again by the time that one goes.
    persisttest::ReadOnlyFolder readOnly(folder.path);
    if (!readOnly.ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly.why;

    // These values would be accepted in a writable folder (5000 is a whole step), so the folder is
    // the sole reason for the failure.
    setGame(9, 5555, 5000);
    const uint32_t start = headless::virtualTick();
    headless::setStopTick(start + 5);
    EXPECT_THROW(saveGame(), headless::Stop);
    EXPECT_EQ(pageText(0, 8, 2, 11, 14, 1), "SAVE FAILED");

    // The first call was cut off to read the message; this second one starts from a fresh screen
    // and runs to its end.
    test::prepareGameScreen();
    selectTextPage(page0Start);
    setGame(9, 5555, 5000);
    clearSoundLog();
    saveGame();
    EXPECT_EQ(messagePixels(1, 11), 11 * 8 * 14) << "the message is erased again";
    EXPECT_EQ(tonesAt(300), 0) << "no success tone";
    // Where the folder is locked by chmod, the file itself can still be opened for writing, so a
    // save that overwrote it in place would fail this test.
    EXPECT_EQ(readRaw(savedGameFile), savedLevel4) << "the old save is untouched";
}

// The whole program: a game saved after level 4 resumes at level 5 with its quota and score.
TEST(SavedGameProgram, LoadStartsTheLevelAfterTheSavedOne) {
    test::ScratchFolder folder;
    writeRaw(savedGameFile, " 4 \r\n 2730 \r\n 5000 \r\n");
    sim::RunResult run = test::runProgram("wait L", "10:00:00.00", 200);
    EXPECT_EQ(run.reason, "until");
    EXPECT_EQ(game.level, 5);
    // 50 x 4 + 550 = 750, counted from the saved level 4, not from the level being started.
    EXPECT_EQ(game.mustGet, 750);
    EXPECT_EQ(game.score, 2730);
    EXPECT_EQ(game.bonusBase, 5000);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(pageText(0, 3, 64, 9, 11, 1), "LEVEL: 5 ");
    EXPECT_EQ(pageText(0, 4, 64, 11, 14, 1), "SCORE: 2730");
    EXPECT_TRUE(fileExists(savedGameFile)) << "loading keeps the file";

    // The highest level whose next quota fits in 16 bits, and one beyond it, which would wrap
    // the quota and so starts a fresh game.
    writeRaw(savedGameFile, " 644 \r\n 2730 \r\n 0 \r\n");
    run = test::runProgram("wait L", "10:00:00.00", 200);
    EXPECT_EQ(game.level, 645);
    EXPECT_EQ(game.mustGet, 32750);
    EXPECT_EQ(pageText(0, 1, 53, 14, 15, 1), "MUST GET 32750");
    writeRaw(savedGameFile, " 645 \r\n 2730 \r\n 0 \r\n");
    run = test::runProgram("wait L", "10:00:00.00", 200);
    EXPECT_EQ(game.level, 1);
    // The quota of level 1, 50 x 0 + 550, shows that nothing of the refused file was used.
    EXPECT_EQ(game.mustGet, 550);
}

TEST(SavedGameProgram, EraseRemovesTheOfferDontLoadKeepsIt) {
    test::ScratchFolder folder;
    writeRaw(savedGameFile, savedLevel4);
    sim::RunResult run = test::runProgram("wait D", "10:00:00.00", 100);
    // The script holds a key for the offer but none for the title prompt, so the run ends there
    // for want of keys.
    EXPECT_EQ(run.reason, "keys") << "level 1 waits at the title prompt";
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(readRaw(savedGameFile), savedLevel4);

    // Same folder as the run before, so this start finds the file that D left in place.
    run = test::runProgram("wait E", "10:00:00.00", 100);
    EXPECT_EQ(run.reason, "keys");
    EXPECT_FALSE(fileExists(savedGameFile));

    // With the file gone the next start goes straight to the title prompt: no offer.
    run = test::runProgram("", "10:00:00.00", 100);
    EXPECT_EQ(run.reason, "keys");
    EXPECT_EQ(game.level, 1) << "stopped at the title prompt, not at an offer";
    EXPECT_NE(pageText(1, 15, 2, 23, 14, 1), "  YOU HAVE A SAVED GAME");
}

}  // namespace
}  // namespace tiltblox
