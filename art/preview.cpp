// preview.cpp - a game in progress on the game picture: the sprites cut and their places
// blanked as at start-up, then blocks, catcher, trophies and panel texts drawn the way the
// game draws them (cell sprites, fills bounded by light grey, text on blue).
#include "preview.h"

#include <string>

#include "field.h"
#include "gamepicture.h"

namespace tiltblox::art {

namespace {

struct Image {
    Canvas from;
    int x1, y1, x2, y2;
};

Image cut(const Canvas& canvas, int x1, int y1, int x2, int y2) { return {canvas, x1, y1, x2, y2}; }

void put(Canvas& canvas, const Image& image, int x, int y) {
    copyRect(image.from, image.x1, image.y1, image.x2, image.y2, canvas, x, y);
}

void textCell(Canvas& canvas, const std::string& text, int row, int column, int foreground) {
    drawText(canvas, text, (column - 1) * 8, (row - 1) * 14, foreground, blue);
}

}  // namespace

void drawGameInProgress(Canvas& canvas) {
    // Start-up: cut the sprites and blank their places.
    fillRect(canvas, 10, 78, 160, 98, blue);
    fillRect(canvas, bonusRoundRect.x1, bonusRoundRect.y1, bonusRoundRect.x2, bonusRoundRect.y2, blue);
    const Image catcher = cut(canvas, catcherRect.x1, catcherRect.y1, catcherRect.x2, catcherRect.y2);
    fillRect(canvas, catcherRect.x1, catcherRect.y1, catcherRect.x2, catcherRect.y2, blue);
    Image held[5] = {cut(canvas, 20, 151, 52, 160), cut(canvas, 20, 162, 52, 171), cut(canvas, 20, 173, 52, 182),
                     cut(canvas, 20, 184, 52, 193), cut(canvas, 20, 195, 52, 204)};
    fillRect(canvas, 20, 151, 52, 204, blue);
    std::vector<Image> cells;
    for (int k = 1; k <= 8; k++) cells.push_back(cut(canvas, binLeft(k), binTop(1), binLeft(k + 1) - 1, binTop(2) - 1));
    for (int k = 1; k <= 8; k++) put(canvas, cells[5], binLeft(k), binTop(1));
    for (int i = 0; i < 75; i++) put(canvas, catcher, trophyLeft + 40 * (i / 15), trophyTop + 11 * (i % 15));

    // The status panel of a level under way.
    textCell(canvas, "NEXT", 1, 1, white);
    textCell(canvas, "BONUS", 2, 1, white);
    textCell(canvas, "10000", 3, 1, yellow);
    textCell(canvas, "MUST GET 800  ->: 415 ", 1, 53, white);
    textCell(canvas, "BLOCKS PLAYED: 47 ", 2, 56, white);
    textCell(canvas, "LEVEL: 6  ", 3, 64, lightCyan);
    textCell(canvas, "SCORE: 7345   ", 4, 64, yellow);
    textCell(canvas, "BONUS POINTS: 150  ", 6, 61, cyan);
    textCell(canvas, "CUBES MADE: 7 ", 10, 2, white);

    // Bins: the centre walls of the level, a few stacks, an obstacle.
    for (int row = 3; row <= 10; row++) {
        floodFill(canvas, binLeft(5) + 5, binTop(row) + 5, blue, lightGrey);
        floodFill(canvas, binLeft(6) + 5, binTop(row) + 5, blue, lightGrey);
    }
    struct Cell {
        int column, row, kind;
    };
    constexpr Cell stacks[] = {{1, 10, 0}, {1, 9, 2},  {1, 8, 4},  {2, 10, 1}, {2, 9, 1},  {3, 10, 3}, {4, 10, 4},
                               {4, 9, 0},  {4, 8, 6},  {7, 10, 2}, {7, 9, 3},  {8, 10, 2}, {8, 9, 0},  {8, 8, 1},
                               {9, 10, 4}, {9, 9, 4},  {10, 10, 3}, {10, 9, 1}, {10, 8, 1}, {10, 7, 0}, {3, 2, 1}};
    for (const Cell& cell : stacks) {
        put(canvas, cells[cell.kind], binLeft(cell.column), binTop(cell.row));
        if (cell.column == 1) {
            const int colour = cell.kind < 5 ? blockColours[cell.kind + 1] : int{lightGrey};
            floodFill(canvas, sideFaceX, sideFaceY[cell.row - 1], colour, lightGrey);
        }
    }
    // A bonus square, framed in yellow.
    drawRect(canvas, binLeft(8), binTop(5), binLeft(10) - 1, binTop(7) - 1, yellow);
    drawRect(canvas, binLeft(8) - 1, binTop(5) - 1, binLeft(10), binTop(7), yellow);

    // Blocks on the ramp and in a chute; the catcher holds a green one over lane 5.
    floodFill(canvas, rampPoints[1][2][0], rampPoints[1][2][1], red, lightGrey);
    floodFill(canvas, rampPoints[6][4][0], rampPoints[6][4][1], yellow, lightGrey);
    floodFill(canvas, rampPoints[8][6][0], rampPoints[8][6][1], lightMagenta, lightGrey);
    floodFill(canvas, rampPoints[8][7][0], rampPoints[8][7][1], lightMagenta, lightGrey);
    floodFill(canvas, chutePoints[2][2][0], chutePoints[2][2][1], lightBlue, lightGrey);
    put(canvas, catcher, catcherX[4], catcherTop);
    put(canvas, held[2], heldBlockX[4], heldBlockTop);

    // Seven trophies.
    for (int i = 0; i < 7; i++) put(canvas, held[i % 5], trophyLeft + 40 * (i / 15), trophyTop + 11 * (i % 15));
}

void drawTitleWithIntro(Canvas& canvas) {
    drawText(canvas, "Program by Corvin Tallowby", 334, 273, yellow, blue);
    drawText(canvas, " Version 1.0  April 1991", 334, 288, yellow, blue);
}

}  // namespace tiltblox::art
