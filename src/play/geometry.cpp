// geometry.cpp - where everything on the play field is: ramp, chutes, bins, side face,
// catcher, held block and trophy places, as the game picture draws them.
#include "game.h"
#include "play/fieldpoints.h"

namespace tiltblox {

namespace {

// The trophy columns as stored, 10 to the right of where they are drawn.
constexpr int16_t trophyColumnsStored[5] = {20, 60, 100, 140, 180};

}  // namespace

void computeBinX() {
    for (int i = 1; i <= 11; i++) tables.binX[i] = static_cast<int16_t>(260 + 37 * (i - 1));
}

void computeBinY() {
    for (int j = 1; j <= 11; j++) tables.binY[j] = static_cast<int16_t>(147 + 19 * (j - 1));
}

void fillGeometryTables() {
    for (int lane = 1; lane <= 10; lane++) {
        for (int row = 1; row <= 8; row++) {
            tables.rampX[lane][row] = rampPoints[lane - 1][row - 1][0];
            tables.rampY[lane][row] = rampPoints[lane - 1][row - 1][1];
        }
    }
    for (int lane = 1; lane <= 10; lane++) {
        for (int cell = 1; cell <= 4; cell++) {
            tables.chuteX[lane][cell] = chutePoints[lane - 1][cell - 1][0];
            tables.chuteY[lane][cell] = chutePoints[lane - 1][cell - 1][1];
        }
    }
    for (int row = 1; row <= 10; row++) tables.sideFaceY[row] = sideFaceRows[row - 1];
    for (int lane = 1; lane <= 10; lane++) tables.catcherX[lane] = catcherColumns[lane - 1];
    for (int lane = 1; lane <= 10; lane++) tables.heldBlockX[lane] = heldBlockColumns[lane - 1];
    for (int i = 1; i <= 75; i++) {
        const int column = (i - 1) / 15;
        const int row = (i - 1) % 15;
        tables.trophyX[i] = static_cast<int16_t>(trophyColumnsStored[column] - 10);
        tables.trophyY[i] = static_cast<int16_t>(151 + 11 * row);
    }
    clearTrophies();
    for (int k = 1; k <= 5; k++) tables.revealColours[k] = blockColours[k];
}

}  // namespace tiltblox
