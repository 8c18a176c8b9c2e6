// flow_levelend_test.cpp - the end of a level: the tally, the judgement, the prompt and the
// save, and the way into and out of a bonus round.
#include <gtest/gtest.h>

#include <filesystem>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "screen_check.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

int countTones(int frequency, int units) {
    int n = 0;
    for (const SoundLogEntry& entry : soundLog()) {
        n += entry.kind == SoundKind::tone && entry.frequency == frequency && entry.units == units;
    }
    return n;
}

// A field as the play loop leaves it at level 1, with the quota computed.
void levelOneEnded() {
    test::prepareGameScreen();
    game.level = 1;
    game.mustGet = 550;
    game.mustGetPad = " ";
    game.catcherLane = 3;
    game.levelOver = 1;
    drawSprite(tables.catcherX[3], 78, sprites.catcherSprite);
}

TEST(LevelEnd, TallyCountsUpInStepsByTheSizeOfTheBonus) {
    struct Case {
        double bonus;
        int counts;  // 1, 1 + step, ... up to the bonus
    };
    const Case cases[] = {{500, 100}, {700, 70}, {1000, 100}, {1001, 41}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        test::ScratchFolder folder;
        levelOneEnded();
        game.score = 1234;
        game.levelPoints = 100;
        game.bonusPoints = c.bonus;
        tallyBonus();
        EXPECT_EQ(countTones(100, 1), c.counts);
        EXPECT_EQ(game.score, 1234 + c.bonus);
        EXPECT_EQ(game.levelPoints, 100 + c.bonus);
        EXPECT_EQ(game.bonusPoints, 0);
        EXPECT_TRUE(test::textShownInCell(0, "SCORE:" + numberToText(1234 + c.bonus) + "   ", 4, 64, 14, 1));
    }
}

TEST(LevelEnd, QuotaMetExactlyPassesAndTheFieldIsWhite) {
    test::ScratchFolder folder;
    levelOneEnded();
    game.levelPoints = 550;
    // Fill some cells so the whitening shows.
    floodFill(tables.rampX[2][3], tables.rampY[2][3], 4, 7);
    floodFill(tables.chuteX[5][4], tables.chuteY[5][4], 9, 7);
    drawSprite(tables.binX[1], tables.binY[10], sprites.cellSprites[1]);
    floodFill(242, tables.sideFaceY[10], 4, 7);
    test::setKeyScript("wait x\n");
    levelEnd();
    EXPECT_EQ(game.levelOver, 0);
    EXPECT_EQ(game.levelPoints, 0);
    EXPECT_EQ(readPixel(tables.rampX[2][3], tables.rampY[2][3]), 15);
    EXPECT_EQ(readPixel(tables.chuteX[5][4], tables.chuteY[5][4]), 15);
    EXPECT_EQ(readPixel(tables.binX[1] + 5, tables.binY[10] + 5), 15);
    EXPECT_EQ(readPixel(242, tables.sideFaceY[10]), 15);
    EXPECT_FALSE(test::spriteShownAt(371, 204, sprites.gameOverBanner));
    EXPECT_TRUE(test::areaIs(0, tables.catcherX[3], 78, tables.catcherX[3] + 32, 88, 1)) << "catcher erased";
    // The next level's quota (level 2 is set up next, from level 1's 600).
    EXPECT_EQ(game.mustGet, 600);
    EXPECT_TRUE(test::textShownInCell(0, "MUST GET 600  ->: 0     ", 1, 53, 15, 1));
    EXPECT_FALSE(fs::exists(savedGameFile));
}

TEST(LevelEnd, QuotaMissedShowsTheBannerAndOffersTheContinue) {
    test::ScratchFolder folder;
    levelOneEnded();
    game.levelPoints = 549;
    test::setKeyScript("");
    EXPECT_THROW(levelEnd(), headless::Stop);  // the continue offer waits for a colour
    EXPECT_EQ(game.levelPoints, 0);
    EXPECT_TRUE(test::textShownAt(0, "SELECT A COLOR ?", 305, 233, 15, 1));
}

TEST(LevelEnd, SAtThePromptSavesAndAsksAgain) {
    test::ScratchFolder folder;
    levelOneEnded();
    game.levelPoints = 600;
    game.score = 2730;
    test::setKeyScript("wait s\nwait S\nwait x\n");
    levelEnd();
    ASSERT_TRUE(fs::exists(savedGameFile));
    EXPECT_EQ(fs::file_size(savedGameFile), 18u);
    // Three prompts, each blinking three times with its click.
    EXPECT_EQ(countTones(100, 2), 9);
}

// The prompt tells a back end what its keys mean: any key goes on, and S saves, except before
// a bonus round (where S goes on like any key).
TEST(LevelEnd, ThePromptSaysWhichLetterMeansMoreThanAnyKey) {
    struct Case {
        const char* what;
        int levelPoints;
        int bonusPoints;
        const char* letters;
    };
    const Case cases[] = {
        {"the next level", 600, 0, "S"},
        {"a bonus round earned", 10, 200, ""},
    };
    for (const Case& c : cases) {
        test::ScratchFolder folder;
        levelOneEnded();
        game.score = 4900;
        game.levelPoints = c.levelPoints;
        game.bonusPoints = c.bonusPoints;
        test::setKeyScript("");
        EXPECT_THROW(levelEnd(), headless::Stop) << c.what;
        EXPECT_EQ(keysWanted().want, KeyWant::anyKey) << c.what;
        EXPECT_EQ(keysWanted().keys, c.letters) << c.what;
    }
}

TEST(LevelEnd, ABonusRoundEarnedAtTheTallySavesTheLevelAndBeginsNext) {
    test::ScratchFolder folder;
    levelOneEnded();
    game.score = 4900;
    game.levelPoints = 10;  // far below the quota
    game.bonusPoints = 200;
    test::setKeyScript("wait s\n");
    levelEnd();
    EXPECT_EQ(game.bonusBase, 5000);
    EXPECT_EQ(game.bonusRound, 1);
    EXPECT_EQ(game.bonusPending, 0);
    EXPECT_FALSE(fs::exists(savedGameFile)) << "no save before a bonus round";
    EXPECT_TRUE(test::spriteShownAt(374, 204, sprites.bonusRoundBanner) ||
                readPixel(tables.binX[4] + 5, tables.binY[4] + 5) == 15);
    EXPECT_TRUE(test::areaIs(0, 52 * 8, 0, 80 * 8 - 1, 13, 1)) << "no quota line in a bonus round";
}

TEST(LevelEnd, TheEndOfABonusRoundReturnsToTheNormalLevels) {
    test::ScratchFolder folder;
    levelOneEnded();
    game.level = 3;
    game.bonusRound = 1;
    game.bonusBase = 5000;
    game.score = 6000;
    game.levelPoints = 0;
    drawTextCell("*BONUS ROUND*", 5, 62, 4, 15);
    test::setKeyScript("wait x\n");
    levelEnd();
    EXPECT_TRUE(test::textShownAt(0, std::string(33, ' '), 250, 83, 1, 1));
    EXPECT_EQ(game.bonusRound, 0);
    EXPECT_EQ(game.level, 3) << "the level set-up counts the next level";
    EXPECT_EQ(game.mustGet, 700);
    EXPECT_TRUE(test::areaIs(0, 61 * 8, 4 * 14, 74 * 8 - 1, 5 * 14 - 1, 1)) << "announcement erased";
}

TEST(LevelEnd, QuotaAndPadByLevel) {
    const int levels[] = {0, 1, 9, 10, 30};
    const int quotas[] = {550, 600, 1000, 1050, 2050};
    for (int k = 0; k < 5; k++) {
        game.level = static_cast<int16_t>(levels[k]);
        computeQuota();
        EXPECT_EQ(game.mustGet, quotas[k]);
        EXPECT_EQ(game.mustGetPad, quotas[k] > 999 ? "" : " ");
    }
}

}  // namespace
}  // namespace tiltblox
