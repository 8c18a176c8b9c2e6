// play_bins_test.cpp - blocks falling into the bins, cubes found and cleared, full lanes.
#include <gtest/gtest.h>

#include <vector>

#include "game.h"
#include "play_testing.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using playtest::cellColour;
using playtest::putCell;
using playtest::sideFaceColour;

// Runs bin operations on a level one board and checks the outcome by reading colours back from the
// screen, where 15 is an empty cell, along with the counters in game.
class BinsTest : public playtest::LevelOneTest {
protected:
    // dropIntoBin takes no arguments; it reads the column and colour from game, so both must be
    // set before the call.
    void drop(int column, int colour) {
        game.dropColumn = static_cast<int16_t>(column);
        game.dropColour = static_cast<int16_t>(colour);
        dropIntoBin();
    }

    // Draws a bin column as a list of cells from row 1 down (15 empty).
    static void putColumn(int column, const std::vector<int>& rows) {
        // Bin rows count from 1 at the top, list positions from 0.
        for (size_t j = 0; j < rows.size(); ++j) putCell(column, static_cast<int>(j) + 1, rows[j]);
    }
};

TEST_F(BinsTest, BlockFallsToTheFloorAndColumnOneRunsWithoutRowWaits) {
    // Indexed by column number, so slot 0 stays unused.
    uint32_t elapsed[11] = {};
    for (int column : {1, 5}) {
        const uint32_t before = tickCount();
        drop(column, 9);
        elapsed[column] = tickCount() - before;
        for (int row = 1; row <= 9; ++row) EXPECT_EQ(cellColour(column, row), 15) << column << "," << row;
        EXPECT_EQ(cellColour(column, 10), 9) << column;
    }
    // The side face of column 1 follows the block down and stays at the floor.
    for (int row = 1; row <= 9; ++row) EXPECT_EQ(sideFaceColour(row), 15) << row;
    EXPECT_EQ(sideFaceColour(10), 9);
    // Column 5 waits one tick per row on top of the landing pause that both share.
    EXPECT_LE(elapsed[1], 3u);
    // Both blocks fall the same ten rows, so the shared pause cancels out and one tick a row
    // remains.
    EXPECT_EQ(elapsed[5] - elapsed[1], 10u);
    EXPECT_EQ(game.blocksPlayed, 2);
    EXPECT_EQ(game.score, 0);
}

TEST_F(BinsTest, BlockComesToRestOnTheTopOccupiedCell) {
    struct Case {
        int column, topRow, restRow;
    };
    // The cases share one board. None of these columns are neighbours, so the stacks cannot form a
    // cube with each other.
    for (const Case c : {Case{3, 6, 5}, Case{10, 10, 9}, Case{1, 2, 1}, Case{7, 3, 2}}) {
        SCOPED_TRACE(c.column);
        for (int row = c.topRow; row <= 10; ++row) putCell(c.column, row, row % 2 ? 13 : 14);
        drop(c.column, 4);
        for (int row = 1; row < c.restRow; ++row) EXPECT_EQ(cellColour(c.column, row), 15) << row;
        EXPECT_EQ(cellColour(c.column, c.restRow), 4);
        EXPECT_EQ(cellColour(c.column, c.topRow), c.topRow % 2 ? 13 : 14);
        // Only column 1 has a side face to keep in step with its cells.
        if (c.column == 1) {
            EXPECT_EQ(sideFaceColour(c.restRow), 4);
        }
    }
}

TEST_F(BinsTest, LandingThatCompletesACubeClearsItAndScores) {
    // Three red cells wait for the fourth; the right column holds one block above them.
    for (int landing : {4, 5}) {
        SCOPED_TRACE(landing);
        // Repeating the set-up inside the loop gives each pass a fresh board and a score of zero.
        SetUp();
        const int other = landing == 4 ? 5 : 4;
        putCell(4, 10, 4);
        putCell(5, 10, 4);
        // With the bottom row filled, this leaves row 9 of the landing column as the only gap in
        // the square, and the floor block there makes the drop stop in it.
        putCell(other, 9, 4);
        putCell(other, 8, 9);
        drop(landing, 4);
        // 50 for the cube and 3 for the one block above it.
        EXPECT_EQ(game.score, 53);
        EXPECT_EQ(game.levelPoints, 53);
        EXPECT_EQ(game.cubesMade, 1);
        EXPECT_EQ(game.blocksPlayed, 1);
        for (int row = 7; row <= 10; ++row) {
            EXPECT_EQ(cellColour(4, row), 15) << row;
            EXPECT_EQ(cellColour(5, row), 15) << row;
        }
        // The sound log records an entry only when it starts, so queued notes must play before
        // tunes and bells can be counted.
        playtest::letSoundPlayOut();
        EXPECT_EQ(playtest::tuneCount(playtest::loggedTones(), playtest::cubeTune), 1);
        EXPECT_EQ(playtest::loggedBells(), 1);
    }
}

TEST_F(BinsTest, CubeTakesTheCellsAboveItAtThreePointsEach) {
    // Rows 8 and 9 of both columns form the cube. Above it lie two blocks in column 4 and one in
    // column 5.
    putColumn(4, {15, 15, 15, 15, 15, 13, 9, 4, 4, 15});
    putColumn(5, {15, 15, 15, 15, 15, 15, 14, 4, 4, 15});
    putCell(4, 10, 2);  // below the cube: stays
    findCubes();
    ASSERT_EQ(game.cubeCount, 1);
    // The cube tables count from 1, and each entry names the top-left cell of its square.
    EXPECT_EQ(game.cubeCol[1], 4);
    EXPECT_EQ(game.cubeRow[1], 8);
    removeCubes();
    // 50 + 3 * 3 = 59. Finding the cubes pays nothing; the score and the reset of cubeCount come
    // with the removal.
    EXPECT_EQ(game.score, 59);
    EXPECT_EQ(game.levelPoints, 59);
    EXPECT_EQ(game.cubeCount, 0);
    for (int row = 1; row <= 9; ++row) {
        EXPECT_EQ(cellColour(4, row), 15) << row;
        EXPECT_EQ(cellColour(5, row), 15) << row;
    }
    EXPECT_EQ(cellColour(4, 10), 2);
}

TEST_F(BinsTest, ObstaclesAreWildExceptTopLeftAndWallsNeverMatch) {
    struct Case {
        int cells[4];  // top-left, top-right, bottom-left, bottom-right
        bool cube;
    };
    // The top-left cell sets the colour, and each other cell must match it or be an obstacle, 7.
    // An obstacle at the top left therefore matches only obstacles, and a wall, 1, or an empty
    // cell, 15, there rules the square out whatever the rest holds.
    const Case cases[] = {
        {{4, 4, 4, 4}, true},   {{4, 7, 4, 4}, true},  {{4, 4, 7, 4}, true},
        {{4, 4, 4, 7}, true},   {{9, 7, 7, 7}, true},  {{7, 7, 7, 7}, true},
        {{7, 4, 4, 4}, false},  {{7, 7, 7, 4}, false}, {{4, 4, 4, 1}, false},
        {{1, 1, 1, 1}, false},  {{1, 7, 7, 7}, false}, {{4, 4, 4, 9}, false},
        {{15, 7, 7, 7}, false}, {{4, 4, 15, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.cells, c.cells + 4)));
        SetUp();
        putCell(3, 5, c.cells[0]);
        putCell(4, 5, c.cells[1]);
        putCell(3, 6, c.cells[2]);
        putCell(4, 6, c.cells[3]);
        findCubes();
        // Stops here on a wrong count, since the entry read below means something only when a cube
        // was found.
        ASSERT_EQ(game.cubeCount, c.cube ? 1 : 0);
        if (c.cube) {
            EXPECT_EQ(game.cubeCol[1], 3);
            EXPECT_EQ(game.cubeRow[1], 5);
        }
    }
}

TEST_F(BinsTest, PatchOfSixMakesTwoCubesScoredInFull) {
    struct Case {
        int left, top, width, height;
        int aboveColumn, aboveRow;
        int cube2Col, cube2Row;
    };
    // Two wide and three high, and three wide and two high, each with one block above.
    for (const Case c : {Case{6, 8, 2, 3, 6, 7, 6, 9}, Case{2, 9, 3, 2, 3, 8, 3, 9}}) {
        SCOPED_TRACE(c.left);
        SetUp();
        for (int i = c.left; i < c.left + c.width; ++i) {
            for (int j = c.top; j < c.top + c.height; ++j) putCell(i, j, 13);
        }
        putCell(c.aboveColumn, c.aboveRow, 9);
        findCubes();
        ASSERT_EQ(game.cubeCount, 2);
        EXPECT_EQ(game.cubeCol[1], c.left);
        EXPECT_EQ(game.cubeRow[1], c.top);
        EXPECT_EQ(game.cubeCol[2], c.cube2Col);
        EXPECT_EQ(game.cubeRow[2], c.cube2Row);
        removeCubes();
        // The second cube's cells are partly gone already; it still pays its 50.
        EXPECT_EQ(game.score, 103);
        EXPECT_EQ(game.cubesMade, 2);
        EXPECT_EQ(game.trophyIndex, 2);
        for (int i = c.left; i < c.left + c.width; ++i) {
            for (int j = 1; j <= 10; ++j) EXPECT_EQ(cellColour(i, j), 15) << i << "," << j;
        }
        playtest::letSoundPlayOut();
        EXPECT_EQ(playtest::tuneCount(playtest::loggedTones(), playtest::cubeTune), 2);
    }
}

TEST_F(BinsTest, RemovalReopensAFullLaneAndWhitensTheSideFace) {
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        SetUp();
        // A full bin topped by a blue cube; its chute end shows the last block.
        putColumn(column, {9, 9, 13, 14, 13, 14, 13, 14, 13, 14});
        putCell(column + 1, 1, 9);
        putCell(column + 1, 2, 9);
        if (column == 1) {
            // The cells were put in place without a drop, so the side face has to be painted to
            // match.
            for (int row = 1; row <= 10; ++row) floodFill(242, tables.sideFaceY[row], cellColour(1, row), 7);
        }
        // updateLaneFull judges a lane by the colour at its chute end, not by the cells of the
        // bin, so the picture must show a block there for the lane to count as full.
        floodFill(tables.chuteX[column][4], tables.chuteY[column][4], 9, 7);
        updateLaneFull();
        ASSERT_EQ(game.laneFull[column], 1);

        findCubes();
        ASSERT_EQ(game.cubeCount, 1);
        removeCubes();
        // Removal has to whiten the chute end too; otherwise the next update would flag the lane
        // as full again.
        EXPECT_EQ(readPixel(tables.chuteX[column][4], tables.chuteY[column][4]), 15);
        updateLaneFull();
        EXPECT_EQ(game.laneFull[column], 0);
        // Nothing slides up or down after a removal: row 3 keeps its colour under the two emptied
        // rows.
        EXPECT_EQ(cellColour(column, 3), 13);
        if (column == 1) {
            EXPECT_EQ(sideFaceColour(1), 15);
            EXPECT_EQ(sideFaceColour(2), 15);
            EXPECT_EQ(sideFaceColour(3), 13);
            EXPECT_EQ(sideFaceColour(10), 14);
        }
    }
}

TEST_F(BinsTest, LevelIsOverWhenAllTenLanesAreFull) {
    // Slots 0 and 15 belong to no lane. Setting them shows that the update clears stale flags
    // outside lanes 1 to 10 as well.
    game.laneFull[0] = 1;
    game.laneFull[15] = 1;
    // Nine full lanes must not end the level; only the tenth, painted further down, does.
    for (int lane = 1; lane <= 9; ++lane) floodFill(tables.chuteX[lane][4], tables.chuteY[lane][4], 4, 7);
    updateLaneFull();
    EXPECT_EQ(game.levelOver, 0);
    EXPECT_EQ(game.laneFull[0], 0);
    EXPECT_EQ(game.laneFull[15], 0);
    for (int lane = 1; lane <= 9; ++lane) EXPECT_EQ(game.laneFull[lane], 1) << lane;
    EXPECT_EQ(game.laneFull[10], 0);

    floodFill(tables.chuteX[10][4], tables.chuteY[10][4], 14, 7);
    updateLaneFull();
    EXPECT_EQ(game.laneFull[10], 1);
    EXPECT_EQ(game.levelOver, 1);
}

// A lane search keeps an open lane as it is, without drawing, moves off a full one only to
// an open one, and finds none when every lane is flagged full.
TEST_F(BinsTest, LaneSearchEndsOnlyInAnOpenLane) {
    struct Case {
        const char* what;
        std::vector<int> full;
        int from;
        int only;  // the one possible answer, or -1 for any open lane
    };
    const Case cases[] = {
        {"open lane kept", {2, 3, 4}, 5, 5},
        {"one lane left", {1, 2, 3, 4, 5, 6, 8, 9, 10}, 3, 7},
        {"lane 10 left", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 10},
        {"every other lane full", {1, 3, 5, 7, 9}, 1, -1},
        {"every lane full", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The board is not set up again between cases, so flags left by the one before must be
        // cleared.
        for (int16_t& flag : game.laneFull) flag = 0;
        for (int lane : c.full) game.laneFull[lane] = 1;
        // An unchanged generator state proves that no random number was drawn, which a look at the
        // returned lane alone could not show.
        const uint32_t state = randomState();
        const int16_t lane = openLaneFrom(static_cast<int16_t>(c.from));
        if (c.only >= 0) {
            EXPECT_EQ(lane, c.only);
        }
        // A result of 0 means that no lane is open, so there is no flag to look up for it.
        if (c.only != 0) {
            ASSERT_GE(lane, 1);
            ASSERT_LE(lane, 10);
            EXPECT_EQ(game.laneFull[lane], 0);
        }
        if (c.only == c.from || c.only == 0) {
            EXPECT_EQ(randomState(), state) << "no draw was needed";
        }
    }
}

TEST_F(BinsTest, SearchKeepsTwentyCubesOfAGridOfObstacles) {
    // A full grid of obstacles holds 9 * 9 = 81 matching squares, far more than the tables keep.
    for (int i = 1; i <= 10; ++i) {
        for (int j = 1; j <= 10; ++j) putCell(i, j, 7);
    }
    game.bonusSquareCount = 3;  // the field after the cube tables
    findCubes();
    EXPECT_EQ(game.cubeCount, 20);
    // A write past the end of the tables would change this value.
    EXPECT_EQ(game.bonusSquareCount, 3);
    EXPECT_EQ(game.cubeCol[1], 1);
    EXPECT_EQ(game.cubeRow[1], 1);
    // The search goes down each column before moving right. Column 1 gives cubes 1 to 9, column 2
    // gives 10 to 18, and number 20 is the second of column 3.
    EXPECT_EQ(game.cubeCol[10], 2);
    EXPECT_EQ(game.cubeRow[10], 1);
    EXPECT_EQ(game.cubeCol[20], 3);
    EXPECT_EQ(game.cubeRow[20], 2);
}

}  // namespace
}  // namespace tiltblox
