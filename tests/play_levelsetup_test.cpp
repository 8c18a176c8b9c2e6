// play_levelsetup_test.cpp - what each level and bonus round starts with: speed, walls,
// obstacle cells, the catcher, and a resumed game's next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

// Reads the colour of a bin from the screen, five pixels in from its corner so that the sample
// misses the border.
int probeBin(int column, int row) { return readPixel(tables.binX[column] + 5, tables.binY[row] + 5); }

// Collects the bins of one colour from the whole grid of ten by ten. As a set of column and row
// pairs it compares directly with wallCells, so one equality check finds both missing and extra
// cells.
std::set<std::pair<int, int>> cellsOfColour(int colour) {
    std::set<std::pair<int, int>> cells;
    for (int column = 1; column <= 10; column++) {
        for (int row = 1; row <= 10; row++) {
            if (probeBin(column, row) == colour) cells.insert({column, row});
        }
    }
    return cells;
}

// Builds the expected cells; both row limits are included, so columns 5 and 6 with rows 3 to 10
// give 16 cells.
std::set<std::pair<int, int>> wallCells(std::vector<int> columns, int fromRow, int toRow) {
    std::set<std::pair<int, int>> cells;
    for (int column : columns) {
        for (int row = fromRow; row <= toRow; row++) cells.insert({column, row});
    }
    return cells;
}

// Sets up the level after `previousLevel` on a fresh play field.
void setUpLevelAfter(int previousLevel, int bonusRound = 0, const std::string& clock = "10:00:00.00") {
    test::prepareGameScreen(clock);
    // The first level waits at a prompt, and the scripted space answers it.
    test::setKeyScript("wait space\n");
    // levelSetUp moves on to the next level itself, so the level before it is entered here. With
    // bonusRound set the number stays as it is.
    game.level = static_cast<int16_t>(previousLevel);
    game.bonusRound = static_cast<int16_t>(bonusRound);
    game.catchPending = 1;  // a block that reached the catcher as the last level ended
    computeQuota();
    levelSetUp();
}

class LevelSetUpTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
};

TEST_F(LevelSetUpTest, EachLevelGetsItsSpeedAndWalls) {
    struct Case {
        int level;
        int stepDelay;
        std::set<std::pair<int, int>> walls;
    };
    const auto centre = wallCells({5, 6}, 3, 10);
    const auto sides = wallCells({3, 8}, 3, 10);
    // The step delay falls from 9 to 5 by level 10 and then stays there. Walls stand in the centre
    // at levels 6, 13 and 19 and at the sides at 8, 16 and 22; they begin at row 3, so blocks can
    // still lie in the two rows above.
    const std::vector<Case> cases = {
        {1, 9, {}},      {2, 9, {}},      {3, 8, {}},      {4, 8, {}},      {5, 8, {}},
        {6, 7, centre},  {7, 7, {}},      {8, 6, sides},   {9, 6, {}},      {10, 5, {}},
        {12, 5, {}},     {13, 5, centre}, {16, 5, sides},  {19, 5, centre}, {22, 5, sides},
        {23, 5, {}},
    };
    for (const Case& c : cases) {
        setUpLevelAfter(c.level - 1);
        EXPECT_EQ(game.level, c.level);
        EXPECT_EQ(game.stepDelay, c.stepDelay) << "level " << c.level;
        EXPECT_EQ(cellsOfColour(1), c.walls) << "level " << c.level;
        EXPECT_EQ(game.catcherLane, 1);
        // setUpLevelAfter left a catch pending, so the zero proves that set-up cleared it. If it
        // survived, the new level would begin by catching a block that no longer exists.
        EXPECT_EQ(game.catchPending, 0);
        EXPECT_EQ(game.rampBlocks[1].step, 0);
        EXPECT_EQ(game.slotState[2], 0);
        EXPECT_EQ(game.slotState[3], 0);
        EXPECT_EQ(game.blocksPlayed, 0);
        EXPECT_EQ(game.bonusPoints, 0);
    }
}

TEST_F(LevelSetUpTest, ObstacleCellsByLevel) {
    struct Case {
        int level;
        int most;   // at most this many (places may repeat)
        int least;  // and at least this many
    };
    // Levels with walls and level 1 have no obstacles. Elsewhere the places are random and two may
    // fall on the same cell, which then counts once: level 5 places three but may show fewer.
    const std::vector<Case> cases = {
        {1, 0, 0},  {2, 1, 1},  {3, 2, 1},  {4, 2, 1},  {5, 3, 1},  {6, 0, 0},  {7, 6, 1},
        {8, 0, 0},  {9, 6, 1},  {11, 6, 1}, {13, 0, 0}, {16, 0, 0}, {19, 0, 0}, {22, 0, 0},
        {25, 6, 1},
    };
    // Only the starting clock differs between the four set-ups of a level.
    const std::vector<std::string> clocks = {"10:00:00.00", "13:27:41.55", "08:03:12.31", "21:45:09.87"};
    for (const Case& c : cases) {
        size_t largest = 0;
        for (const std::string& clock : clocks) {
            setUpLevelAfter(c.level - 1, 0, clock);
            const auto obstacles = cellsOfColour(7);
            EXPECT_LE(obstacles.size(), static_cast<size_t>(c.most)) << "level " << c.level << " at " << clock;
            EXPECT_GE(obstacles.size(), static_cast<size_t>(c.least)) << "level " << c.level << " at " << clock;
            for (auto [column, row] : obstacles) {
                EXPECT_TRUE(column >= 2 && column <= 8 && row >= 2 && row <= 9) << column << "," << row;
            }
            largest = std::max(largest, obstacles.size());
        }
        // Levels 2 to 5 have a fixed count: with no repeats it shows in full.
        if (c.level >= 2 && c.level <= 5) {
            // The largest number over the four clocks is used, because a single set-up may have
            // lost a cell to a repeated place.
            EXPECT_EQ(largest, static_cast<size_t>(c.most)) << "level " << c.level;
        }
    }
}

// A bonus round replays no level number: the level stays, the step delay is 6, and rows 5 to 10
// are closed across all ten columns. That leaves rows 1 to 4, or 40 cells, without obstacles or
// framed squares.
TEST_F(LevelSetUpTest, BonusRoundClosesTheLowerBinsAndKeepsTheLevel) {
    for (int level : {3, 12}) {
        setUpLevelAfter(level, 1);
        EXPECT_EQ(game.level, level);
        EXPECT_EQ(game.stepDelay, 6);
        EXPECT_EQ(cellsOfColour(1), wallCells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 10));
        EXPECT_TRUE(cellsOfColour(7).empty());
        EXPECT_EQ(game.bonusSquareCount, 0);
        for (int row = 1; row <= 10; row++) {
            // The side face beside the bins must match: closed rows show the wall colour 1 there,
            // open rows 15.
            EXPECT_EQ(readPixel(242, tables.sideFaceY[row]), row >= 5 ? 1 : 15) << "side face row " << row;
        }
    }
}

TEST_F(LevelSetUpTest, CatcherStandsInLaneOne) {
    setUpLevelAfter(4);
    const SpriteBuffer& catcher = sprites.catcherSprite;
    // An empty sprite would let the loops below finish without comparing a single pixel.
    ASSERT_GT(catcher.width, 0);
    for (int j = 0; j < catcher.height; j++) {
        for (int i = 0; i < catcher.width; i++) {
            // The sprite's pixels are stored row by row, so pixel (i, j) is at j * width + i.
            ASSERT_EQ(readPixel(tables.catcherX[1] + i, 78 + j), catcher.pixels[static_cast<size_t>(j * catcher.width + i)]);
        }
    }
}

TEST_F(LevelSetUpTest, FirstLevelWaitsAtTheTitlePromptLaterLevelsDoNot) {
    test::prepareGameScreen();
    game.level = 0;
    computeQuota();
    // Level 0 leads to level 1, the one that waits for a key. None is scripted here, so the wait
    // stops the run.
    EXPECT_THROW(levelSetUp(), headless::Stop);  // no key for the prompt

    test::prepareGameScreen();
    game.level = 3;
    computeQuota();
    // Returning at all is part of the test: a prompt at level 4 would stop the run just as above.
    levelSetUp();
    EXPECT_EQ(game.level, 4);
}

TEST_F(LevelSetUpTest, ResumedGameAtLevelSevenPlaysLevelEight) {
    // The first line of the saved game is the last level played and the second the score. The
    // numbers have a space on either side, and each line ends with lineEnd.
    ASSERT_TRUE(writeFileSafely(savedGameFile, std::string(" 7 ") + lineEnd + " 3000 " + lineEnd + " 0 " + lineEnd));
    sim::RunResult result = test::runProgram("wait l\n", "10:00:00.00", 200);
    EXPECT_EQ(result.reason, "until");
    // The saved 7 counts as finished, so play starts at level 8 with that level's own set-up: step
    // delay 6, side walls, no obstacles and no framed squares.
    EXPECT_EQ(game.level, 8);
    EXPECT_EQ(game.score, 3000);
    EXPECT_EQ(game.stepDelay, 6);
    EXPECT_EQ(cellsOfColour(1), wallCells({3, 8}, 3, 10));
    EXPECT_TRUE(cellsOfColour(7).empty());
    EXPECT_EQ(game.bonusSquareCount, 0);
}

}  // namespace
}  // namespace tiltblox
