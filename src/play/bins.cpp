// bins.cpp - the fall of a block into its bin, the cube search and removal.
#include "game.h"
#include "play/fieldpoints.h"

namespace tiltblox {

namespace {

constexpr int emptyColour = 15;
constexpr int wallColour = 1;
constexpr int obstacleColour = 7;
constexpr int borderColour = 7;
constexpr int maxCubes = 20;

void emptyCell(int column, int row) {
    drawSprite(tables.binX[column], tables.binY[row], sprites.cellSprites[6]);
}

void paintSideFace(int row, int colour) {
    floodFill(sideFaceX, tables.sideFaceY[row], colour, borderColour);
}

// Paints the blocks still on the ramp, in their own colours or in white.
void paintRampBlocks(bool white) {
    for (int s = 1; s <= 3; ++s) {
        const RampBlock& block = game.rampBlocks[s];
        if (block.step == 0 || block.step == 7) continue;
        floodFill(block.cellX, block.cellY, white ? emptyColour : block.cellColour, borderColour);
    }
}

void addPoints(double points) {
    game.score += points;
    game.levelPoints += points;
}

}  // namespace

// Reads the bins' contents back from the picture. The offset of 5 keeps the point clear of the
// bonus-square frames, which run along the cells' edges.
int probeCell(int column, int row) {
    return readPixel(tables.binX[column] + binProbeOffset, tables.binY[row] + binProbeOffset);
}

void dropIntoBin() {
    serviceInput();
    paintRampBlocks(false);

    const int c = game.dropColumn;
    const int sprite = blockSpriteOf(game.dropColour);
    int r = 0;
    for (;;) {
        ++r;
        serviceInput();
        // Looks into the next row: from row 1 the point is at 147 + 21 = 168, 2 below the top of
        // row 2. In row 10 it lies beneath the bins, so its colour does not decide anything there.
        const int below = readPixel(tables.binX[c] + binProbeOffset, tables.binY[r] + binBelowProbeOffset);
        if (c == 1) paintSideFace(r, game.dropColour);
        if (sprite != 0) drawSprite(tables.binX[c], tables.binY[r], sprites.cellSprites[sprite]);
        if (c != 1) waitTicks(1);
        // The cell sprite paints over frame lines inside its cell, so the frames go on top again
        // at each step.
        drawBonusSquares();
        serviceInput();
        if (below != emptyColour && r != 10) break;  // resting on the cell below
        if (r == 10) break;                          // resting on the floor
        emptyCell(c, r);
        if (c == 1) paintSideFace(r, emptyColour);
    }

    serviceInput();
    paintRampBlocks(true);
    waitTicks(3);

    findCubes();
    if (game.cubeCount > 0) removeCubes();

    ++game.blocksPlayed;
    drawStatusPanel();
    if (game.level >= 2) drawBonusSquares();
}

void findCubes() {
    for (int k = 0; k <= maxCubes; ++k) {
        game.cubeCol[k] = 0;
        game.cubeRow[k] = 0;
    }
    game.cubeCount = 0;

    for (int i = 1; i <= 9; ++i) {
        for (int j = 1; j <= 9; ++j) {
            // An obstacle matches any colour in the other three cells: 4 with 4, 7 and 4 is a
            // cube. With an obstacle in this top-left cell the other three must be obstacles too.
            const int first = probeCell(i, j);
            if (first == emptyColour || first == wallColour) continue;
            int matches = 0;
            const int others[3] = {probeCell(i + 1, j), probeCell(i, j + 1), probeCell(i + 1, j + 1)};
            for (int colour : others) {
                if (colour == first || colour == obstacleColour) ++matches;
            }
            // The tables hold 20 cubes; a grid laid out with more is not recorded further.
            if (matches == 3 && game.cubeCount < maxCubes) {
                // Entries count from 1. Overlapping cubes are recorded one by one, so a patch of
                // one colour 2 wide and 3 high gives two.
                ++game.cubeCount;
                game.cubeCol[game.cubeCount] = static_cast<int16_t>(i);
                game.cubeRow[game.cubeCount] = static_cast<int16_t>(j);
            }
        }
    }
}

void removeCubes() {
    for (int k = 1; k <= game.cubeCount; ++k) {
        const int i = game.cubeCol[k];
        const int j = game.cubeRow[k];
        // Must come before the cells are emptied, because it reads their colours from the picture.
        checkBonusSquares();
        emptyCell(i, j);
        emptyCell(i + 1, j);
        emptyCell(i, j + 1);
        emptyCell(i + 1, j + 1);
        // Whatever stands above the cube is removed, obstacles included, and does not fall. Three
        // blocks above bring 9 points, 59 with the cube's own 50.
        for (int r = j; r >= 1; --r) {
            if (probeCell(i, r) != emptyColour) addPoints(3);
            if (probeCell(i + 1, r) != emptyColour) addPoints(3);
            emptyCell(i, r);
            emptyCell(i + 1, r);
        }
        addPoints(50);
        countCube();
        if (game.soundOff == 0) playTune("MBO1L32ABCD");
        drawStatusPanel();
    }
    game.cubeCount = 0;

    for (int i = 1; i <= 10; ++i) {
        // An open top cell opens its lane again: updateLaneFull takes a lane as full unless this
        // chute cell reads 15.
        if (probeCell(i, 1) == emptyColour) {
            floodFill(tables.chuteX[i][4], tables.chuteY[i][4], emptyColour, borderColour);
        }
        // Here i is a row: the side face follows the cells of column 1.
        if (probeCell(1, i) == emptyColour) paintSideFace(i, emptyColour);
    }
    if (game.soundOff == 0) beep();
}

}  // namespace tiltblox
