// startup_quit_test.cpp - the quit question during play and the program exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::countColour;
using persisttest::pageCopy;
using persisttest::pageTextAt;

// Checks the quit question by comparing copies of page 0 taken before and after it and by reading
// the game's state. Each fixture test starts with blocks drawn in the bins around the box, so a
// box that failed to restore its background would show as changed pixels. The key script decides
// how far a call gets: when a wait finds no key left, headless::Stop is thrown and the screen can
// be examined as it stood. The last test runs the whole program instead and stops it at chosen
// ticks.
class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::prepareGameScreen();
        selectTextPage(page0Start);
        showPage(page0Start);
        // Something under the box that must come back: blocks in the bins around it.
        for (int i = 3; i <= 9; ++i) {
            for (int j = 2; j <= 6; ++j) drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[1 + (i + j) % 5]);
        }
    }
    test::ScratchFolder folder;
};

TEST_F(QuitTest, BoxAsksOverTheBinsAndKeepsItsBorderStrips) {
    const std::vector<uint8_t> before = pageCopy(0);
    // With no keys scripted the question is never answered, so the exception leaves the box on the
    // page to be read.
    test::setKeyScript("");
    EXPECT_THROW(confirmQuit(), headless::Stop);
    EXPECT_EQ(pageTextAt(0, 379, 190, 16, 4, 14), " QUIT TILTBLOX ?");
    EXPECT_EQ(pageTextAt(0, 379, 202, 14, 4, 14), "     (Y/N)    ");
    // The top border strip is solid colour 14: x 372 to 517 is 146 pixels, over the 4 rows 186 to
    // 189.
    EXPECT_EQ(countColour(0, 372, 186, 517, 189, 14), 146 * 4);
    const std::vector<uint8_t> during = pageCopy(0);
    int changedOutsideBox = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const bool inBox = x >= 372 && x <= 517 && y >= 186 && y <= 221;
            if (!inBox && during[y * screenWidth + x] != before[y * screenWidth + x]) ++changedOutsideBox;
        }
    }
    EXPECT_EQ(changedOutsideBox, 0);
}

TEST_F(QuitTest, NoLeavesEveryPixelAsItWasAndChangesNothing) {
    // The second script sends keys that are neither Y nor N first, the question must stay up
    // through them until n.
    for (const char* keys : {"wait N", "wait space\nwait left\nwait p\nwait P\nwait right\nwait n"}) {
        SCOPED_TRACE(keys);
        game.levelOver = 0;
        game.boardMode = 0;
        game.score = 340;
        const std::vector<uint8_t> before = pageCopy(0);
        test::setKeyScript(keys);
        confirmQuit();
        EXPECT_TRUE(pageCopy(0) == before) << "page 0 differs";
        EXPECT_EQ(game.levelOver, 0);
        EXPECT_EQ(game.boardMode, 0);
        EXPECT_EQ(game.score, 340);
        EXPECT_EQ(shownPage(), 0);
        EXPECT_FALSE(fileExists(scoreBoardFile)) << "no board shown";
    }
}

TEST_F(QuitTest, YesEndsTheGameIntoTheBoard) {
    // Taken before the box is drawn; matching it afterwards shows the box was removed before the
    // board came up on page 1.
    const std::vector<uint8_t> before = pageCopy(0);
    test::setKeyScript("wait space\nwait y");
    EXPECT_THROW(confirmQuit(), headless::Stop) << "the board waits for its key";
    EXPECT_EQ(game.levelOver, 1);
    EXPECT_EQ(game.boardMode, 1);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_TRUE(fileExists(scoreBoardFile));
    EXPECT_TRUE(pageCopy(0) == before) << "the box is gone from the game page";
}

TEST_F(QuitTest, ExitClearsTheScreenAndEndsWithStatusZero) {
    try {
        exitProgram();
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, "exit");
        EXPECT_EQ(stop.status, 0);
    }
    EXPECT_FALSE(headless::graphicsOpen());
    EXPECT_TRUE(headless::textScreenLines().empty());
    EXPECT_EQ(countColour(0, 0, 0, screenWidth - 1, screenHeight - 1, 0), pagePixelCount);
    EXPECT_EQ(countColour(1, 0, 0, screenWidth - 1, screenHeight - 1, 0), pagePixelCount);
}

// The whole program: while the question is up nothing moves; N goes back to the same game.
TEST(QuitProgram, GameStandsStillWhileItAsks) {
    test::ScratchFolder folder;
    // Counting each + from the key before, n comes 260 ticks after x, so stops at 150 and 250 both
    // fall before it.
    const char* keys = "wait x\n+60 q\n+200 n\n";
    // Stopped twice while the question waits, 100 ticks apart: the same screen.
    test::runProgram(keys, "10:00:00.00", 150);
    const std::vector<uint8_t> early = pageCopy(0);
    const uint32_t earlyTick = headless::virtualTick();
    EXPECT_EQ(pageTextAt(0, 379, 190, 16, 4, 14), " QUIT TILTBLOX ?");
    test::runProgram(keys, "10:00:00.00", 250);
    EXPECT_TRUE(pageCopy(0) == early) << "something moved while the question was up";
    // A later tick proves the second run really got further, so the equal pages are not one moment
    // seen twice.
    EXPECT_GT(headless::virtualTick(), earlyTick);

    // After N the game goes on: later the ramp has moved on and no box is left.
    sim::RunResult run = test::runProgram(keys, "10:00:00.00", 500);
    EXPECT_EQ(run.reason, "until");
    EXPECT_NE(pageTextAt(0, 379, 190, 16, 4, 14), " QUIT TILTBLOX ?");
    EXPECT_EQ(game.levelOver, 0);
    EXPECT_EQ(game.boardMode, 0);
}

}  // namespace
}  // namespace tiltblox
