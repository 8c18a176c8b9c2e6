// levelsetup.cpp - prepares each level and bonus round: speed, walls, obstacles, bonus
// squares, status panel and catcher.
#include <initializer_list>

#include "game.h"
#include "play/fieldpoints.h"

namespace tiltblox {

namespace {

// Closes a bin cell (a wall cell): its interior turns blue.
void closeCell(int column, int row) {
    floodFill(tables.binX[column] + binProbeOffset, tables.binY[row] + binProbeOffset, 1, 7);
}

bool isOneOf(int value, std::initializer_list<int> values) {
    for (int v : values) {
        if (v == value) return true;
    }
    return false;
}

}  // namespace

void levelSetUp() {
    selectFont8x14();
    game.mustGetReached = 0;
    drawNextBonus();
    game.trophyIndex = 0;
    game.trophyColour = 0;
    game.blocksPlayed = 0;
    game.stepDelay = 9;
    game.bonusPoints = 0;
    if (game.bonusRound == 0) game.level++;

    // Walls down the middle or beside the middle of the bins.
    if (game.bonusRound == 0 && isOneOf(game.level, {6, 13, 19})) {
        for (int column = 5; column <= 6; column++) {
            for (int row = 3; row <= 10; row++) closeCell(column, row);
        }
    }
    if (game.bonusRound == 0 && isOneOf(game.level, {8, 16, 22})) {
        for (int row = 3; row <= 10; row++) {
            closeCell(3, row);
            closeCell(8, row);
        }
    }

    game.catcherLane = 1;

    if (game.level == 1) game.stepDelay = 9;
    if (game.level >= 3 && game.level <= 5) game.stepDelay = 8;
    if (game.level == 6 || game.level == 7) game.stepDelay = 7;
    if (game.level == 8 || game.level == 9) game.stepDelay = 6;
    if (game.level >= 10) game.stepDelay = 5;
    if (game.bonusRound == 1) game.stepDelay = 6;

    bool ordinaryLevel = game.bonusRound == 0 && game.level != 6 && game.level != 8;
    if (game.level > 1 && ordinaryLevel) placeObstacles();
    drawStatusPanel();
    drawSprite(tables.catcherX[game.catcherLane], catcherTop, sprites.catcherSprite);
    if (game.level >= 2 && ordinaryLevel) placeBonusSquares();

    // A bonus round's bins are four cells deep.
    if (game.bonusRound == 1) {
        for (int column = 1; column <= 10; column++) {
            for (int row = 5; row <= 10; row++) {
                closeCell(column, row);
                if (column == 1) floodFill(sideFaceX, tables.sideFaceY[row], 1, 7);
            }
        }
    }

    if (game.bonusRound == 0 && game.level == 1) titlePrompt();

    game.rampBlocks[1].step = 0;
    game.slotState[2] = 0;
    game.slotState[3] = 0;
    game.rampBlocks[2].step = 0;
    game.rampBlocks[3].step = 0;
    // A block that reached the catcher as the last level ended was never caught.
    game.catchPending = 0;
    game.holdExit.clear();
}

void placeObstacles() {
    if (isOneOf(game.level, {13, 16, 19, 22})) return;
    int count = 0;
    if (game.level == 2) count = 1;
    if (game.level == 3 || game.level == 4) count = 2;
    if (game.level == 5) count = 3;
    if (game.level >= 6) {
        reseedFromClock();
        count = 1 + randomUpTo(5);
    }
    for (int n = 0; n < count; n++) {
        reseedFromClock();
        int column = 1 + randomUpTo(7);
        reseedFromClock();
        int row = 1 + randomUpTo(8);
        drawSprite(tables.binX[column], tables.binY[row], sprites.cellSprites[7]);
    }
}

}  // namespace tiltblox
