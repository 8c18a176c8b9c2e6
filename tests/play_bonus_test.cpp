// play_bonus_test.cpp - earning a bonus round, and the framed bonus squares of a level.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "play_testing.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using playtest::cellColour;
using playtest::putCell;
using playtest::screenText;
using playtest::screenTextLike;

// Fixture for the bonus tests. They work on a prepared game screen and read their results back
// from the game state, the pixels and text on the screen, and the log of tones. Tests with a table
// of cases call SetUp again for each case, so that points, squares and tones of one case do not
// leak into the next.
class BonusTest : public ::testing::Test {
protected:
    void SetUp() override { prepare("10:00:00.00"); }

    // Starts at level 3 because that level has framed squares outside a bonus round; a level such
    // as 1 or 6 would make the square checks do nothing. The sound log is cleared last, so that
    // tones logged while the screen was prepared cannot appear in a test's expected tune.
    void prepare(const std::string& clock) {
        test::prepareGameScreen(clock);
        game.level = 3;
        game.mustGet = 650;
        game.mustGetPad = " ";
        game.stepDelay = 8;
        game.soundOff = 0;
        clearSoundLog();
    }

    // Writes square t straight into the game state, without placeBonusSquares and its random
    // choice. Squares are numbered from 1, and column and row name the top left of its four cells.
    // The count is only ever raised: setting square 2 and then square 1 leaves it at 2.
    static void setSquare(int t, int column, int row, int colour) {
        game.bonusSquareCol[t] = static_cast<int16_t>(column);
        game.bonusSquareRow[t] = static_cast<int16_t>(row);
        game.bonusSquareColour[t] = static_cast<int16_t>(colour);
        if (game.bonusSquareCount < t) game.bonusSquareCount = static_cast<int16_t>(t);
    }

    // Lets a block fall without the ramp or the catcher: dropIntoBin takes the column and the
    // colour from the game state, so both must be set before the call.
    static void drop(int column, int colour) {
        game.dropColumn = static_cast<int16_t>(column);
        game.dropColour = static_cast<int16_t>(colour);
        dropIntoBin();
    }

    // Two cells of a colour at the floor of columns 8 and 9 and one above in column 9:
    // the next block of that colour dropped into column 8 makes a cube there.
    static void prepareCubeAtTheFloor(int colour) {
        // Rows count downwards, with row 10 at the floor. The cell left open is (8, 9): a block
        // falling in column 8 comes to rest on (8, 10) and completes columns 8 and 9 of rows 9 and
        // 10.
        putCell(8, 10, colour);
        putCell(9, 10, colour);
        putCell(9, 9, colour);
    }

    test::ScratchFolder folder;
};

TEST_F(BonusTest, AnnouncementMarksTheRoundAndRemovesTheQuotaLine) {
    // The quota line has to be on the screen first, or the later check that it has been blanked
    // would prove nothing.
    drawStatusPanel();
    ASSERT_EQ(screenText(1, 53, 8, 15, 1), "MUST GET");

    announceBonusRound();
    EXPECT_EQ(game.bonusBase, 5000);
    EXPECT_EQ(game.bonusPending, 1);
    EXPECT_EQ(screenText(5, 62, 13, 4, 15), "*BONUS ROUND*");
    EXPECT_EQ(screenText(1, 53, 25, 1, 1), std::string(25, ' '));
    playtest::letSoundPlayOut();
    EXPECT_EQ(playtest::loggedTones(), playtest::bonusRoundTune);

    // While the round is pending, drawing the panel again with new points must not bring the quota
    // line back.
    game.levelPoints = 100;
    drawStatusPanel();
    EXPECT_EQ(screenText(1, 53, 25, 1, 1), std::string(25, ' '));

    // The announcement has moved the base to 5000, and the next bonus is due 5000 points above the
    // base, hence 10000.
    drawNextBonus();
    EXPECT_EQ(screenText(3, 1, 5, 14, 1), "10000");
}

// Drawing the panel is also what tests the score for a new bonus round. The round is earned when
// the score reaches the base plus 5000.
TEST_F(BonusTest, PanelEarnsABonusRoundAtTheMark) {
    struct Case {
        double score, base;
        int16_t pending, round;
        bool earned;
    };
    // With base 0 the mark is 5000, so 5000 earns and 4999 does not; with base 10000 it is 15000,
    // so 12000 falls short. The last two cases are past their mark at 9000, but a round already
    // pending or being played blocks another.
    const Case cases[] = {
        {5000, 0, 0, 0, true},      {4999, 0, 0, 0, false},    {15000, 10000, 0, 0, true},
        {12000, 10000, 0, 0, false}, {9000, 0, 1, 0, false},    {9000, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SetUp();
        game.score = c.score;
        game.bonusBase = c.base;
        game.bonusPending = c.pending;
        game.bonusRound = c.round;
        drawStatusPanel();
        // The base goes up by one step of 5000 and is not set to the score, which keeps the marks
        // at fixed distances.
        EXPECT_EQ(game.bonusBase, c.earned ? c.base + 5000 : c.base);
        EXPECT_EQ(game.bonusPending, c.earned ? 1 : c.pending);
        // Comparing the match itself with the flag also proves that the announcement is absent
        // when no round was earned.
        EXPECT_EQ(screenText(5, 62, 13, 4, 15) == "*BONUS ROUND*", c.earned);
    }
}

// Levels 2 to 5 have one square fewer than their number, levels 7 and 12 a random one to four, and
// the other levels listed have none. A bonus round has none whatever its level: level 5 drops from
// four to zero.
TEST_F(BonusTest, SquareCountsFollowTheLevel) {
    struct Case {
        int16_t level, round;
        int low, high;
    };
    const Case cases[] = {
        {2, 0, 1, 1},  {3, 0, 2, 2},  {4, 0, 3, 3},  {5, 0, 4, 4},   {7, 0, 1, 4},   {12, 0, 1, 4},
        {1, 0, 0, 0},  {6, 0, 0, 0},  {8, 0, 0, 0},  {13, 0, 0, 0},  {16, 0, 0, 0},  {19, 0, 0, 0},
        {22, 0, 0, 0}, {7, 1, 0, 0},  {5, 1, 0, 0},
    };
    // Four clocks with six runs each give 24 placements per case, enough for a random count to
    // show more than one value.
    const char* clocks[] = {"10:00:00.00", "23:59:59.90", "00:00:00.00", "13:37:12.34"};
    for (const Case& c : cases) {
        std::set<int> counts;
        for (const char* clock : clocks) {
            SCOPED_TRACE(::testing::Message() << "level " << c.level << " round " << c.round << " at " << clock);
            prepare(clock);
            game.level = c.level;
            game.bonusRound = c.round;
            for (int run = 0; run < 6; ++run) {
                placeBonusSquares();
                const int n = game.bonusSquareCount;
                counts.insert(n);
                ASSERT_GE(n, c.low);
                ASSERT_LE(n, c.high);
                EXPECT_EQ(levelHasBonusSquares(), c.high > 0);
                for (int t = 1; t <= 10; ++t) {
                    if (t > n) {
                        // The three fields are joined with OR, so the result is zero only if each
                        // of them is. Slots above the count must hold nothing from an earlier,
                        // larger placement.
                        EXPECT_EQ(game.bonusSquareCol[t] | game.bonusSquareRow[t] | game.bonusSquareColour[t], 0);
                        continue;
                    }
                    const int col = game.bonusSquareCol[t];
                    const int row = game.bonusSquareRow[t];
                    const int colour = game.bonusSquareColour[t];
                    // A square reaches one cell right and one down from this corner, so a limit of
                    // 8 keeps it within columns and rows 2 to 9, off the outermost cells.
                    EXPECT_TRUE(col >= 2 && col <= 8 && row >= 2 && row <= 8) << col << "," << row;
                    EXPECT_TRUE(colour == 4 || colour == 9 || colour == 2 || colour == 13 || colour == 14) << colour;
                    // Columns, rows and colours must each differ on their own, which is stricter
                    // than differing places. Overlap is still possible: squares at (3, 3) and (4,
                    // 4) share cell (4, 4).
                    for (int u = 1; u < t; ++u) {
                        EXPECT_NE(game.bonusSquareCol[u], col);
                        EXPECT_NE(game.bonusSquareRow[u], row);
                        EXPECT_NE(game.bonusSquareColour[u], colour);
                    }
                    // The frame lies on the borders around the square, in its colour; squares
                    // may overlap, so only the frame drawn last is sure to show whole.
                    if (t == n) {
                        EXPECT_EQ(readPixel(tables.binX[col], tables.binY[row]), colour);
                        // The far corner of a square two cells wide lies where cell (col + 2, row
                        // + 2) begins; with col and row at most 8 the index stays within 10.
                        EXPECT_EQ(readPixel(tables.binX[col + 2], tables.binY[row + 2]), colour);
                    }
                    // Only the border is painted. The cell inside must stay 15, the colour of an
                    // empty bin, or the square would look occupied.
                    EXPECT_EQ(cellColour(col, row), 15);
                }
            }
        }
        if (c.low != c.high) {
            EXPECT_GT(counts.size(), 1u) << "level " << c.level;
        }
    }
}

TEST_F(BonusTest, EachPlacedSquareFlashesWithItsTune) {
    // Level 5 has a fixed count of four squares, so the time and the number of tunes are known
    // exactly: 4 * 29 + 18 = 134 ticks.
    game.level = 5;
    const uint32_t before = tickCount();
    placeBonusSquares();
    ASSERT_EQ(game.bonusSquareCount, 4);
    // Four flashes of 2 + 4 ticks and 5 more per square, then a second.
    EXPECT_EQ(tickCount() - before, 4u * 29u + 18u);
    playtest::letSoundPlayOut();
    EXPECT_EQ(playtest::tuneCount(playtest::loggedTones(), playtest::squarePlacedTune), 4);
}

TEST_F(BonusTest, SquareIsCompleteWithItsColourOrObstacles) {
    struct Case {
        int cells[4];  // (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)
        bool complete;
    };
    // Obstacles, colour 7, stand in for the square's colour in any position, even in all four.
    // Another block colour (9), an empty cell (15) or a wall (1) leaves the square incomplete.
    const Case cases[] = {
        {{4, 4, 4, 4}, true},  {{7, 4, 4, 4}, true},  {{4, 7, 4, 4}, true},  {{4, 4, 7, 4}, true},
        {{4, 4, 4, 7}, true},  {{7, 7, 7, 7}, true},  {{4, 4, 4, 9}, false}, {{4, 4, 15, 4}, false},
        {{4, 1, 4, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.cells, c.cells + 4)));
        SetUp();
        setSquare(1, 3, 4, 4);
        putCell(3, 4, c.cells[0]);
        putCell(4, 4, c.cells[1]);
        putCell(3, 5, c.cells[2]);
        putCell(4, 5, c.cells[3]);
        checkBonusSquares();
        EXPECT_EQ(game.bonusPoints, c.complete ? 150 : 0);
        if (c.complete) {
            EXPECT_EQ(screenText(6, 61, 19, 3, 1), "BONUS POINTS: 150  ");
        }
        playtest::letSoundPlayOut();
        // An incomplete square must also be silent, so its expected log is empty.
        EXPECT_EQ(playtest::loggedTones(), c.complete ? playtest::squarePaidTune() : std::vector<int>{});
    }
}

TEST_F(BonusTest, GreenSquareIsCompletedByGreenBlocks) {
    setSquare(1, 5, 5, 2);
    for (int i = 5; i <= 6; ++i) {
        for (int j = 5; j <= 6; ++j) putCell(i, j, 2);
    }
    checkBonusSquares();
    EXPECT_EQ(game.bonusPoints, 150);
}

// Square 1 covers exactly the four cells of the cube, while square 2 is empty and must add nothing
// to the 150. The squares have to be checked before the cube is removed: afterwards cell (8, 10)
// is 15 and the square would no longer count as complete.
TEST_F(BonusTest, RedCubeOnARedSquarePaysBeforeItsOwnTune) {
    setSquare(1, 8, 9, 4);
    setSquare(2, 3, 3, 9);
    prepareCubeAtTheFloor(4);
    drop(8, 4);
    EXPECT_EQ(game.bonusPoints, 150);
    EXPECT_EQ(game.score, 50);
    EXPECT_EQ(cellColour(8, 10), 15);
    EXPECT_EQ(screenTextLike(6, 61, 3, 1, "BONUS POINTS: 150  "), "BONUS POINTS: 150  ");
    playtest::letSoundPlayOut();
    // The order of the log shows the order of the work: first the square is paid, then the cube's
    // own tune follows.
    std::vector<int> expected = playtest::squarePaidTune();
    expected.insert(expected.end(), playtest::cubeTune.begin(), playtest::cubeTune.end());
    EXPECT_EQ(playtest::loggedTones(), expected);
    // The frame is drawn again after the landing.
    EXPECT_EQ(readPixel(tables.binX[8], tables.binY[9]), 4);
}

// The cube matches the square's colour but lies outside it. The empty square at (3, 3) pays
// nothing and only the cube's 50 points are scored.
TEST_F(BonusTest, CubeElsewherePaysOnlyForACompleteSquare) {
    setSquare(1, 3, 3, 4);
    prepareCubeAtTheFloor(4);
    drop(8, 4);
    EXPECT_EQ(game.bonusPoints, 0);
    EXPECT_EQ(game.score, 50);
}

// A complete square is looked at whenever a cube is made, wherever the cube lies. With an obstacle
// at its top left the square is not cleared, so it pays again: after the second cube the score is
// 100 and the bonus points are 300.
TEST_F(BonusTest, ObstacleTopLeftSquareStaysAndPaysAtEveryCube) {
    setSquare(1, 3, 3, 4);
    putCell(3, 3, 7);
    putCell(4, 3, 4);
    putCell(3, 4, 4);
    putCell(4, 4, 4);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        // The cube vanishes once it is made, so its three starting cells are laid again for each
        // round. Its colour, 2, differs from the square's 4, so the cube cannot fill the square.
        prepareCubeAtTheFloor(2);
        drop(8, 2);
        EXPECT_EQ(game.score, 50.0 * n);
        EXPECT_EQ(game.bonusPoints, 150.0 * n);
        EXPECT_EQ(cellColour(3, 3), 7);
        EXPECT_EQ(cellColour(4, 4), 4);
    }
}

TEST_F(BonusTest, NoSquaresAreDrawnOrPaidWithoutBonusSquares) {
    struct Case {
        int16_t level, round;
    };
    // Level 4 alone would have squares; the bonus round is what rules them out in the last case.
    for (const Case c : {Case{1, 0}, Case{6, 0}, Case{13, 0}, Case{22, 0}, Case{4, 1}}) {
        SCOPED_TRACE(c.level);
        SetUp();
        game.level = c.level;
        game.bonusRound = c.round;
        // The square is entered by hand and filled with its own colour, so nothing but the level
        // and round check can keep it from being paid.
        setSquare(1, 3, 3, 4);
        for (int i = 3; i <= 4; ++i) {
            for (int j = 3; j <= 4; ++j) putCell(i, j, 4);
        }
        drawBonusSquares();
        checkBonusSquares();
        // These pixels lie on the border, where a frame would show. The cells inside are colour 4
        // already and could not tell a drawn frame from a missing one.
        EXPECT_NE(readPixel(tables.binX[3], tables.binY[3]), 4);
        EXPECT_NE(readPixel(tables.binX[3] - 1, tables.binY[3] - 1), 4);
        EXPECT_EQ(game.bonusPoints, 0);
    }
}

}  // namespace
}  // namespace tiltblox
