// flow_gameover_test.cpp - the play-again question: its screen, a new game with everything
// reset and the intro skipped, or the end of the program.
#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::countColour;
using persisttest::pageTextAt;
using persisttest::readRaw;
using test::spriteShownAt;
using persisttest::writeRaw;

class GameOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::prepareGameScreen();
        selectTextPage(page1Start);  // as the board leaves it
        showPage(page1Start);
        // The end of a game that had everything going: sound off, a bonus round earned and
        // running, a bonus base, the quit flag, a long jingle still in the queue.
        game.level = 14;
        game.score = 23450;
        game.soundOff = 1;
        game.bonusPending = 1;
        game.bonusRound = 1;
        game.bonusBase = 20000;
        game.levelOver = 1;
        game.levelPoints = 120;
        game.cubesMade = 6;
        game.boardMode = 2;
        ASSERT_TRUE(playTune("MBO2L1CDEFGAB"));
        ASSERT_GT(soundUnitsPending(), 0);
    }
    test::ScratchFolder folder;
};

TEST_F(GameOverTest, QuestionCoversTheBinsOnTheGamePage) {
    test::setKeyScript("wait x\nwait 5\nwait space\nwait escape");
    EXPECT_THROW(askAnotherGame(), headless::Stop) << "other keys do not answer";
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
    EXPECT_EQ(pageTextAt(0, 339, 228, 23, 15, 9), "   ANOTHER GAME ? (Y/N)");
    EXPECT_EQ(countColour(0, 335, 224, 555, 227, 9), 221 * 4) << "the box above the text";
    for (auto [i, j] : {std::pair{1, 1}, {10, 10}, {2, 5}, {10, 6}}) {
        EXPECT_TRUE(spriteShownAt(tables.binX[i], tables.binY[j], sprites.cellSprites[7])) << i << "," << j;
    }
    EXPECT_FALSE(fileExists(restartMarkerFile));
}

TEST_F(GameOverTest, YesResetsEverythingWritesTheMarkerAndStartsAgain) {
    test::setKeyScript("wait q\nwait y");
    EXPECT_THROW(askAnotherGame(), NewGame);
    EXPECT_EQ(readRaw(restartMarkerFile), " 0 \r\n");
    EXPECT_EQ(game.soundOff, 0);
    EXPECT_EQ(game.bonusPending, 0);
    EXPECT_EQ(game.bonusRound, 0);
    EXPECT_EQ(game.bonusBase, 0);
    EXPECT_EQ(game.levelOver, 0);
    EXPECT_EQ(game.levelPoints, 0);
    EXPECT_EQ(game.cubesMade, 0);
    EXPECT_EQ(game.boardMode, 0);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.level, 0);
    EXPECT_EQ(soundUnitsPending(), 0) << "the old jingle is silenced";
}

TEST_F(GameOverTest, NoEndsTheProgramWithStatusZero) {
    test::setKeyScript("wait N");
    try {
        askAnotherGame();
        ADD_FAILURE() << "returned";
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, "exit");
        EXPECT_EQ(stop.status, 0);
    }
    EXPECT_FALSE(headless::graphicsOpen());
    EXPECT_TRUE(headless::textScreenLines().empty());
    EXPECT_FALSE(fileExists(restartMarkerFile));
}

TEST_F(GameOverTest, MarkerThatCannotBeWrittenStillStartsAgain) {
    persisttest::ReadOnlyFolder readOnly(folder.path);
    if (!readOnly.ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly.why;
    test::setKeyScript("wait Y");
    EXPECT_THROW(askAnotherGame(), NewGame);
    EXPECT_FALSE(fileExists(restartMarkerFile));
    EXPECT_EQ(game.soundOff, 0);
}

// The whole program: a game ended by quitting, with sound switched off, answered with Y.
TEST(GameOverProgram, AnotherGameSkipsTheIntroWithSoundOn) {
    test::ScratchFolder folder;
    const char* keys =
        "wait x\n"   // the title prompt of the first game
        "+20 S\n"    // sound off
        "+20 q\n"    // quit
        "wait y\n"   // yes, quit
        "wait x\n"   // the board, score 0: any key
        "wait y\n";  // another game; the second title prompt then waits with no key left
    // Up to the quit question, the old game has its sound off.
    sim::RunResult run = test::runProgram("wait x\n+20 S\n+20 q\n");
    ASSERT_EQ(run.reason, "keys");
    ASSERT_EQ(game.soundOff, 1);

    run = test::runProgram(keys);
    EXPECT_EQ(run.reason, "keys");
    EXPECT_FALSE(fileExists(restartMarkerFile)) << "start-up deleted the marker";
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.soundOff, 0);
    EXPECT_EQ(game.levelOver, 0);
    EXPECT_EQ(game.boardMode, 0);
    EXPECT_TRUE(fileExists(scoreBoardFile));
    // No credit line was typed onto the fresh title picture this time.
    const int introYellow = countColour(1, 334, 273, 541, 301, 14);
    EXPECT_EQ(introYellow, 0);

    // The first start of a program does type it, for comparison.
    run = test::runProgram("");
    EXPECT_EQ(run.reason, "keys");
    EXPECT_GT(countColour(1, 334, 273, 541, 301, 14), 0);
}

TEST(GameOverProgram, AnotherGameOffersTheSavedGameAgain) {
    test::ScratchFolder folder;
    writeRaw(savedGameFile, " 3 \r\n 1500 \r\n 0 \r\n");
    const char* keys =
        "wait D\n"   // don't load
        "wait x\n"   // title prompt
        "+20 q\n"
        "wait y\n"
        "wait x\n"
        "wait y\n";  // another game: the offer waits again, on the title picture
    sim::RunResult run = test::runProgram(keys);
    EXPECT_EQ(run.reason, "keys");
    EXPECT_EQ(game.level, 0) << "waiting before the first level";
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(persisttest::pageText(1, 15, 2, 23, 14, 1), "  YOU HAVE A SAVED GAME");
    EXPECT_FALSE(fileExists(restartMarkerFile));
}

}  // namespace
}  // namespace tiltblox
