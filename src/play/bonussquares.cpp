// bonussquares.cpp - the framed bonus squares of a level: choosing, drawing and paying them.
#include "game.h"

namespace tiltblox {

namespace {

// Draws before a square is placed by a plain search instead. A free place always exists
// (at most three squares are down), so the search cannot fail.
constexpr int maxDraws = 100000;

// Two boxes, one just outside the other, make a frame two pixels thick around 2 x 2 cells. For the
// corner cell (2, 2) the inner box runs from (297, 166) to (370, 203), the outer from (296, 165)
// to (371, 204).
void drawFrame(int t, int colour) {
    const int c = game.bonusSquareCol[t];
    const int r = game.bonusSquareRow[t];
    drawBox(tables.binX[c], tables.binY[r], tables.binX[c + 2] - 1, tables.binY[r + 2] - 1, colour);
    drawBox(tables.binX[c] - 1, tables.binY[r] - 1, tables.binX[c + 2], tables.binY[r + 2], colour);
}

bool clashes(int colour, int column, int row) {
    // Slots not yet filled hold 0, which no candidate has, so all four can be compared. One shared
    // column, row or colour is enough to refuse a place.
    for (int u = 1; u <= 4; ++u) {
        if (game.bonusSquareCol[u] == column || game.bonusSquareRow[u] == row ||
            game.bonusSquareColour[u] == colour) {
            return true;
        }
    }
    return false;
}

void firstFreePlace(int& colour, int& column, int& row) {
    // With one red square down at (2, 2), red is refused throughout and the search settles on
    // light blue at (3, 3).
    for (int k = 1; k <= 5; ++k) {
        for (int c = 2; c <= 8; ++c) {
            for (int r = 2; r <= 8; ++r) {
                if (!clashes(blockColours[k], c, r)) {
                    colour = blockColours[k];
                    column = c;
                    row = r;
                    return;
                }
            }
        }
    }
}

}  // namespace

bool levelHasBonusSquares() {
    if (game.bonusRound != 0 || game.level < 2) return false;
    switch (game.level) {
        // These are the levels for which levelSetUp builds walls; a change to one list needs the
        // same change in the other.
        case 6: case 8: case 13: case 16: case 19: case 22: return false;
        default: return true;
    }
}

void placeBonusSquares() {
    // Cleared before the early return, so that a level without squares keeps none from the last
    // one.
    for (int t = 0; t <= 10; ++t) {
        game.bonusSquareCol[t] = 0;
        game.bonusSquareRow[t] = 0;
        game.bonusSquareColour[t] = 0;
    }
    game.bonusSquareCount = 0;
    if (!levelHasBonusSquares()) return;

    reseedFromClock();
    int count = randomUpTo(4);
    if (game.level == 2) count = 1;
    if (game.level == 3) count = 2;
    if (game.level == 4) count = 3;
    if (game.level == 5) count = 4;
    game.bonusSquareCount = static_cast<int16_t>(count);

    for (int t = 1; t <= count; ++t) {
        int colour = 0;
        int column = 0;
        int row = 0;
        for (int draws = 0;; ++draws) {
            // While the clock stands still, re-seeding can bring the same clashing draw again, so
            // the loop needs this second way out.
            if (draws == maxDraws) {
                firstFreePlace(colour, column, row);
                break;
            }
            reseedFromClock();
            colour = blockColours[randomUpTo(5)];  // square colours by the draw 1..5
            // Gives 2..8, so a square reaches column 9 at most and stays off the outer columns;
            // the rows likewise.
            column = randomUpTo(7) + 1;
            row = randomUpTo(7) + 1;
            if (!clashes(colour, column, row)) break;
        }
        // Recorded before the flashing, because drawFrame takes the place from here and clashes
        // tests the next square against it.
        game.bonusSquareCol[t] = static_cast<int16_t>(column);
        game.bonusSquareRow[t] = static_cast<int16_t>(row);
        game.bonusSquareColour[t] = static_cast<int16_t>(colour);

        if (game.soundOff == 0) playTune("MBL32O1CDEFCDEF");
        for (int flash = 1; flash <= 4; ++flash) {
            drawFrame(t, 7);
            waitTicks(2);
            drawFrame(t, colour);
            waitTicks(4);
        }
        waitTicks(5);
    }
    waitSeconds(1);
}

void drawBonusSquares() {
    if (!levelHasBonusSquares()) return;
    for (int t = 1; t <= game.bonusSquareCount; ++t) drawFrame(t, game.bonusSquareColour[t]);
}

void checkBonusSquares() {
    if (!levelHasBonusSquares()) return;
    for (int t = 1; t <= game.bonusSquareCount; ++t) {
        const int c = game.bonusSquareCol[t];
        const int r = game.bonusSquareRow[t];
        const int colour = game.bonusSquareColour[t];
        const int cells[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
        int matches = 0;
        for (const auto& cell : cells) {
            const int probe = probeCell(cell[0], cell[1]);
            // An obstacle counts in any of the four cells: in a light blue frame the colours 9, 9,
            // 7, 9 pay.
            if (probe == 7 || probe == colour) ++matches;
        }
        if (matches != 4) continue;
        game.bonusPoints += 150;
        drawBonusPointsLine(game.bonusPoints, 2);
        if (game.soundOff == 0) playTune("MBO1L32CDEFGABCDEFGABCDEFGABCDEFG");
    }
}

}  // namespace tiltblox
