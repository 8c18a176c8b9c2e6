// levelend.cpp - the end of a level or bonus round: the field cleared, the bonus tallied,
// the level judged, and the prompt (with the save) that leads to the next one.
#include <cmath>

#include "game.h"
#include "play/fieldpoints.h"

namespace tiltblox {

namespace {

// The count must not be negative: the cast would turn it into an enormous length.
std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

void announceEnd() {
    drawSprite(tables.catcherX[game.catcherLane], catcherTop, sprites.catcherBlank);
    drawSprite(tables.heldBlockX[game.catcherLane], heldBlockTop, sprites.catcherBlank);
    // The flag still describes the round that has just ended; levelEnd clears it later.
    if (game.bonusRound == 0) {
        drawTextAt(" LEVEL #" + numberToText(game.level) + " OVER ", 250, 83, 1, 14);
    } else {
        drawTextAt(" BONUS ROUND OVER ", 250, 83, 1, 14);
    }
    if (game.soundOff == 0) playTune("MBO1L64ABCDABCDDCBADCBA");
    waitSeconds(3);
}

void whitenField() {
    // The repeated fills of row 8, the chutes and the side face only slow the animation.
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 7; j++) {
            floodFill(tables.rampX[i][j], tables.rampY[i][j], 15, 7);
            floodFill(tables.rampX[i][8], tables.rampY[i][8], 15, 7);
        }
    }
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 10; j++) {
            drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[6]);
            floodFill(tables.chuteX[i][4], tables.chuteY[i][4], 15, 7);
            floodFill(sideFaceEdgeX, tables.binY[i] - 6, 15, 7);
        }
    }
    floodFill(sideFaceX, sideFaceFootY, 15, 7);
    // playLoop runs until this flag is set, so it has to be down again before the next level is
    // played.
    game.levelOver = 0;
    drawTextAt(blanks(33), 250, 83, 1, 1);
    waitSeconds(2);
}

// Leaves levelPoints alone, because levelEnd has yet to compare it with the quota. Bonus points
// must already be tallied, since they are dropped here.
void resetLevelCounters() {
    game.blocksPlayed = 0;
    drawBlocksLine(game.blocksPlayed, 3);
    drawLevelLine();
    drawScoreLine(game.score);
    game.bonusPoints = 0;
    drawBonusPointsLine(0.0, 3);
    game.cubesMade = 0;
    drawCubesLine();
}

void blinkPrompt() {
    for (int k = 1; k <= 3; k++) {
        if (game.bonusPending == 0 && game.bonusRound == 0) {
            drawTextAt(" PRESS ANY KEY NEXT LEVEL or <S>AVE GAME ", 140, 83, 15, 4);
        }
        if (game.bonusRound == 1) drawTextAt(" PRESS TO BEGIN BONUS ROUND ", 200, 83, 15, 4);
        if (game.soundOff == 0) playTone(100, 0.1);
        waitTicks(4);
        // The third showing is not wiped, so the prompt stays up while nextLevelPrompt waits for a
        // key.
        if (k != 3) drawTextAt(blanks(49), 140, 83, 1, 1);
        waitTicks(3);
    }
}

// The prompt blinks, then waits; S saves (outside bonus rounds) and asks again.
void nextLevelPrompt() {
    for (;;) {
        blinkPrompt();
        flushKeyboard();
        const bool saveOffered = game.bonusPending == 0 && game.bonusRound == 0;
        std::string key = waitAnyKey(saveOffered ? "S" : "");
        upperCase(key);
        if (saveOffered && key == "S") {
            // The bonus is already in the score by now, so the checkpoint holds the full total.
            // Any other key leaves the loop.
            saveGame();
            continue;
        }
        return;
    }
}

}  // namespace

// Level 8 gives 950 and one blank of padding, level 9 gives 1000 and none, so the number keeps the
// same width on the panel.
void computeQuota() {
    game.mustGet = static_cast<int16_t>(50 * game.level + 550);
    game.mustGetPad.assign(game.mustGet > 999 ? 0 : 1, ' ');
}

void clearGrid() {
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 10; j++) drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[6]);
    }
}

// The loop only animates the count; the totals change after it, by the exact amount. With 120
// points the step is 5 and the last value shown is 116, then the full 120 is added. The larger
// steps keep long counts short: 1000 points take 100 passes, 1001 take 41.
void tallyBonus() {
    waitSeconds(1);
    int step = 5;
    if (game.bonusPoints > 500) step = 10;
    if (game.bonusPoints > 1000) step = 25;
    const double limit = std::round(game.bonusPoints);
    for (double c = 1; c <= limit; c += step) {
        drawScoreLine(game.score + c);
        drawBonusPointsLine(game.bonusPoints - c, 2);
        if (game.bonusRound == 0) drawQuotaLine(game.levelPoints + c, 2);
        if (game.soundOff == 0) playTone(100, 0.05);
        waitTicks(1);
    }
    game.score += game.bonusPoints;
    // Bonus points count towards the quota too, which is why levelEnd tallies before it judges the
    // level.
    game.levelPoints += game.bonusPoints;
    drawScoreLine(game.score);
    if (game.bonusPending == 0) drawQuotaLine(game.levelPoints, 1);
    game.bonusPoints = 0;
    drawBonusPointsLine(0.0, 3);
    waitSeconds(1);
}

void levelEnd() {
    announceEnd();
    whitenField();

    if (game.bonusPoints > 0) {
        if (game.soundOff == 0) playTone(200, 1);
        drawTextAt(" ADDING BONUS POINTS TO SCORE ", 180, 83, 1, 14);
        tallyBonus();
        drawTextAt(blanks(36), 180, 83, 1, 1);
    }
    // Measured with the tallied score: a base of 5000 calls for a bonus round from 10000 points
    // on. If bonusPending is set afterwards, the quota check below is skipped.
    if (game.bonusRound == 0 && game.score >= game.bonusBase + 5000 && game.bonusPending == 0) {
        announceBonusRound();
    }
    resetLevelCounters();

    if (game.bonusRound == 0 && game.bonusPending == 0 && game.levelPoints < game.mustGet) {
        game.levelPoints = 0;
        drawSprite(371, 204, sprites.gameOverBanner);
        // The score board call does not return, so everything below runs only for a passed level,
        // a won offer or a bonus round.
        if (!continueOffer()) showScoreBoardAfterGame();
        // A won offer goes on as after a passed level.
    }

    clearTrophies();
    if (game.bonusPending == 1 && game.soundOff == 0) playTune("MBO1L16ABCDEFGGFEDCBAABCDEFG");

    // The finished round must be closed before a pending one is opened; in the opposite order the
    // new round would be ended at once.
    if (game.bonusRound == 1) {
        game.bonusPending = 0;
        game.bonusRound = 0;
        blankBonusRoundMark();
    }
    if (game.bonusPending == 1) {
        drawSprite(374, 204, sprites.bonusRoundBanner);
        game.bonusRound = 1;
        waitSeconds(2);
        // Cleared before the prompt, which then goes by bonusRound alone: it announces the bonus
        // round and offers no save.
        game.bonusPending = 0;
        clearGrid();
    }

    nextLevelPrompt();

    drawTextAt(blanks(55), 140, 83, 1, 1);
    waitSeconds(1);
    // The next level starts from nothing, whether this one was passed or continued.
    game.levelPoints = 0;
    if (game.bonusRound == 1) {
        blankQuotaLine(28);
    } else {
        computeQuota();
        drawQuotaLine(game.levelPoints, 5);
    }
}

}  // namespace tiltblox
