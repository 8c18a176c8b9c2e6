// play_panel_test.cpp - the status panel, the speed-up by blocks played, cube milestones,
// trophies and the next-bonus mark.
#include <gtest/gtest.h>

#include <string>

#include "game.h"
#include "play_testing.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using playtest::screenText;
using playtest::screenTextLike;

// Sets fields of the shared game state by hand, calls the drawing or counting function under test,
// then checks the state it leaves and the text or sprites it paints. Text is read back from the
// pixels of page 0, so a visible character matches only if its place, ink and background are all
// right. Each test starts from the fixture's level one, with a quota of 550 and a step delay of 9.
// Loops whose cases must not affect each other call SetUp again.
class PanelTest : public playtest::LevelOneTest {};

TEST_F(PanelTest, QuotaLineKeepsItsArrowInPlace) {
    struct Case {
        int16_t level, mustGet;
        const char* pad;
        double points;
        const char* line;
    };
    // The pad makes up for a short quota: 550 with one blank and 1000 with none both end at column
    // 65, which leaves the blank before the arrow at column 66 in each case.
    const Case cases[] = {
        {1, 550, " ", 0, "MUST GET 550  ->: 0 "},
        {10, 1000, "", 0, "MUST GET 1000 ->: 0 "},
        {10, 1000, "", 999, "MUST GET 1000 ->: 999 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        game.level = c.level;
        game.mustGet = c.mustGet;
        game.mustGetPad = c.pad;
        game.levelPoints = c.points;
        drawStatusPanel();
        EXPECT_EQ(screenTextLike(1, 53, 15, 1, c.line), c.line);
        EXPECT_EQ(screenText(1, 66, 4, 15, 1), " ->:");
        // 999 against 1000 tests the quota from just below: one point short must not count as
        // reached.
        EXPECT_EQ(game.mustGetReached, 0);
    }
}

TEST_F(PanelTest, CounterLinesShowTheState) {
    game.level = 12;
    game.blocksPlayed = 7;
    game.score = 2730;
    game.bonusPoints = 150;
    game.cubesMade = 3;
    drawStatusPanel();
    EXPECT_EQ(screenTextLike(2, 56, 15, 1, "BLOCKS PLAYED: 7 "), "BLOCKS PLAYED: 7 ");
    EXPECT_EQ(screenTextLike(3, 64, 11, 1, "LEVEL: 12  "), "LEVEL: 12  ");
    EXPECT_EQ(screenTextLike(4, 64, 14, 1, "SCORE: 2730   "), "SCORE: 2730   ");
    EXPECT_EQ(screenTextLike(6, 61, 3, 1, "BONUS POINTS: 150  "), "BONUS POINTS: 150  ");
    EXPECT_EQ(screenTextLike(10, 2, 15, 1, "CUBES MADE: 3 "), "CUBES MADE: 3 ");
}

TEST_F(PanelTest, QuotaLineGoesOnceReachedAndStaysAway) {
    game.levelPoints = 400;
    drawStatusPanel();
    ASSERT_EQ(screenText(1, 53, 9, 15, 1), "MUST GET ");

    game.levelPoints = 500;
    game.bonusPoints = 50;  // bonus points count towards the quota
    // 500 + 50 is exactly 550, so meeting the quota is enough; it need not be passed.
    drawStatusPanel();
    EXPECT_EQ(game.mustGetReached, 1);
    // The line for 400 points took 22 cells, so 23 blanks cover it whole.
    EXPECT_EQ(screenText(1, 53, 23, 15, 1), std::string(23, ' '));

    // The points fall below the quota again while the reached flag is left as it was, so the line
    // must not be worked out afresh from the points.
    game.levelPoints = 0;
    game.bonusPoints = 0;
    drawStatusPanel();
    EXPECT_EQ(screenText(1, 53, 23, 15, 1), std::string(23, ' '));
}

TEST_F(PanelTest, NoQuotaLineWhileABonusRoundIsPendingOrPlayed) {
    for (int pending : {1, 0}) {
        SetUp();
        game.bonusPending = static_cast<int16_t>(pending);
        // Exactly one of the two flags is set in each pass: pending first, then the round itself.
        game.bonusRound = static_cast<int16_t>(1 - pending);
        game.bonusBase = 5000;
        game.score = 20000;  // no test for another bonus round either
        drawStatusPanel();
        EXPECT_NE(screenText(1, 53, 8, 15, 1), "MUST GET");
        EXPECT_EQ(game.bonusBase, 5000);
    }
}

TEST_F(PanelTest, SpeedRuleAppliesOnEveryCall) {
    struct Case {
        int16_t delay, played;
        int calls;
        int16_t expected;
    };
    // Multiples of 30 from 30 to 210 take one off the delay, never below 1; 240 drops it straight
    // to 1, and 0, 45 and 270 change nothing.
    const Case cases[] = {
        {9, 29, 1, 9}, {9, 30, 1, 8}, {9, 30, 2, 7}, {6, 210, 1, 5}, {5, 45, 1, 5},
        {9, 240, 1, 1}, {1, 30, 1, 1}, {2, 60, 3, 1}, {9, 0, 1, 9},  {4, 270, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delay << " at " << c.played << " x" << c.calls);
        game.stepDelay = c.delay;
        game.blocksPlayed = c.played;
        // Nothing remembers that a count was already handled: two calls at 30 blocks take the
        // delay from 9 to 7.
        for (int n = 0; n < c.calls; ++n) drawStatusPanel();
        EXPECT_EQ(game.stepDelay, c.expected);
    }
}

TEST_F(PanelTest, ThirtiethLandingSpeedsUpAndALaterRedrawAgain) {
    game.blocksPlayed = 29;
    game.dropColumn = 5;
    game.dropColour = 4;
    dropIntoBin();
    EXPECT_EQ(game.blocksPlayed, 30);
    EXPECT_EQ(game.stepDelay, 8);
    drawStatusPanel();  // as when a caught block is let go before the next landing
    EXPECT_EQ(game.stepDelay, 7);
}

TEST_F(PanelTest, CubeMilestonesPayOnceWithTheirTune) {
    struct Case {
        int16_t before;
        double pays;
    };
    // The case gives the cubes before the call: 9 becomes 10 and pays 150, so 20 bonus points
    // become 170. Counts of 11, 1, 61 and 70 pay nothing.
    const Case cases[] = {{9, 150},  {19, 300}, {29, 500}, {39, 800}, {49, 1100},
                          {59, 1500}, {10, 0},   {0, 0},    {60, 0},   {69, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SetUp();
        game.cubesMade = c.before;
        game.bonusPoints = 20;
        countCube();
        EXPECT_EQ(game.cubesMade, c.before + 1);
        EXPECT_EQ(game.bonusPoints, 20 + c.pays);
        // The tune is queued, so time must pass before the log holds all its notes.
        playtest::letSoundPlayOut();
        EXPECT_EQ(playtest::loggedTones(), c.pays > 0 ? playtest::milestoneTune : std::vector<int>{});
    }
}

TEST_F(PanelTest, TrophiesCycleColoursAndPlaces) {
    const int colours[7] = {4, 9, 2, 13, 14, 4, 9};
    for (int n = 1; n <= 7; ++n) {
        countCube();
        // Five sprites take turns: the fifth trophy uses sprite 5, the sixth sprite 1 again.
        const int sprite = (n - 1) % 5 + 1;
        EXPECT_TRUE(test::spriteShownAt(tables.trophyX[n], tables.trophyY[n], sprites.heldSprites[sprite]))
            << n;
        const SpriteBuffer& shown = sprites.heldSprites[sprite];
        EXPECT_EQ(playtest::dominantColour(tables.trophyX[n], tables.trophyY[n], shown.width, shown.height),
                  colours[n - 1])
            << n;
    }
    EXPECT_EQ(game.trophyIndex, 7);
    // This is the sprite number last used, not a screen colour; the next cube takes the one after
    // it.
    EXPECT_EQ(game.trophyColour, 2);
    EXPECT_TRUE(test::spriteShownAt(tables.trophyX[8], tables.trophyY[8], sprites.catcherSprite));

    // The place after 75 is place 1 again.
    game.trophyIndex = 74;
    game.trophyColour = 1;
    countCube();
    EXPECT_TRUE(test::spriteShownAt(tables.trophyX[75], tables.trophyY[75], sprites.heldSprites[2]));
    // Place 1 still shows the loop's first trophy, so it gets back the sprite an unused place
    // shows.
    drawSprite(tables.trophyX[1], tables.trophyY[1], sprites.catcherSprite);
    countCube();
    EXPECT_EQ(game.trophyIndex, 1);
    EXPECT_TRUE(test::spriteShownAt(tables.trophyX[1], tables.trophyY[1], sprites.heldSprites[3]));
}

TEST_F(PanelTest, NextBonusShowsTheMarkOrQuestionMarks) {
    struct Case {
        double base;
        const char* text;
    };
    // The mark shown is the base plus 5000, up to 95000; from a base of 95000 question marks stand
    // in for 100000.
    for (const Case c : {Case{0, "5000"}, Case{5000, "10000"}, Case{90000, "95000"}, Case{95000, "?????"}}) {
        SCOPED_TRACE(c.text);
        game.bonusBase = c.base;
        drawNextBonus();
        EXPECT_EQ(screenText(1, 1, 4, 15, 1), "NEXT");
        EXPECT_EQ(screenText(2, 1, 5, 15, 1), "BONUS");
        EXPECT_EQ(screenTextLike(3, 1, 14, 1, c.text), c.text);
    }
}

}  // namespace
}  // namespace tiltblox
