// panel.cpp - the status panel, the cube counter with its trophies, the next-bonus mark.
#include "game.h"

namespace tiltblox {

namespace {

// Bonus points paid when the level's cube count reaches 10, 20, ... 60.
constexpr int milestoneCubes[6] = {10, 20, 30, 40, 50, 60};
constexpr int milestonePoints[6] = {150, 300, 500, 800, 1100, 1500};

void applySpeedRule() {
    if (game.stepDelay == 1) return;
    const int played = game.blocksPlayed;
    if (played > 0 && played <= 210 && played % 30 == 0) --game.stepDelay;
    if (played == 240) game.stepDelay = 1;
}

}  // namespace

void drawStatusPanel() {
    applySpeedRule();

    if (game.bonusRound == 0 && game.bonusPending == 0 && game.score >= game.bonusBase + 5000) {
        announceBonusRound();
    }

    if (game.bonusPending == 0 && game.mustGetReached == 0 && game.bonusRound == 0) {
        drawTextCell("MUST GET" + numberToText(static_cast<int>(game.mustGet)) + game.mustGetPad +
                         " ->:" + numberToText(game.levelPoints) + " ",
                     1, 53, 15, 1);
    }

    if (game.levelPoints + game.bonusPoints >= game.mustGet) {
        drawTextCell(std::string(23, ' '), 1, 53, 15, 1);
        game.mustGetReached = 1;
    }

    drawTextCell("BLOCKS PLAYED:" + numberToText(static_cast<int>(game.blocksPlayed)) + " ", 2, 56,
                 15, 1);
    drawTextCell("LEVEL:" + numberToText(static_cast<int>(game.level)) + "  ", 3, 64, 11, 1);
    drawTextCell("SCORE:" + numberToText(game.score) + "   ", 4, 64, 14, 1);
    drawTextCell("BONUS POINTS:" + numberToText(game.bonusPoints) + "  ", 6, 61, 3, 1);
    drawTextCell("CUBES MADE:" + numberToText(static_cast<int>(game.cubesMade)) + " ", 10, 2, 15, 1);
}

void countCube() {
    ++game.trophyColour;
    ++game.trophyIndex;
    if (game.trophyIndex == 76) game.trophyIndex = 1;

    ++game.cubesMade;
    for (int m = 0; m < 6; ++m) {
        if (game.cubesMade != milestoneCubes[m]) continue;
        game.bonusPoints += milestonePoints[m];
        if (game.soundOff == 0) playTune("MBO2L32ABCABCABCABC");
    }

    drawSprite(tables.trophyX[game.trophyIndex], tables.trophyY[game.trophyIndex],
               sprites.heldSprites[game.trophyColour]);
    if (game.trophyColour == 5) game.trophyColour = 0;
}

void drawNextBonus() {
    drawTextCell("NEXT", 1, 1, 15, 1);
    drawTextCell("BONUS", 2, 1, 15, 1);
    std::string text;
    const double next = game.bonusBase + 5000;
    if (next < 99999) {
        text = numberToText(next);
        STRIP(text);
    } else {
        text = "?????";
    }
    drawTextCell(text, 3, 1, 14, 1);
}

}  // namespace tiltblox
