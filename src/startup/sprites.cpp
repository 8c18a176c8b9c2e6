// sprites.cpp - cuts every movable image out of the freshly loaded game picture and
// paints over the sheet so that the play field starts empty.
#include "game.h"

namespace tiltblox {

namespace {

constexpr int smallSpriteWords = 201;
constexpr int bannerWords = 1001;
constexpr int background = 1;

void capture(SpriteBuffer& buffer, int words, int x1, int y1, int x2, int y2) {
    buffer = newSpriteBuffer(words);
    captureSprite(x1, y1, x2, y2, buffer);
}

}  // namespace

void captureSprites() {
    capture(sprites.gameOverBanner, bannerWords, 12, 78, 160, 97);
    fillBox(10, 78, 160, 98, background);
    capture(sprites.bonusRoundBanner, bannerWords, 249, 81, 426, 99);
    fillBox(249, 81, 426, 99, background);

    computeBinX();
    game.catcherLane = 1;
    computeBinY();

    capture(sprites.catcherSprite, smallSpriteWords, 197, 79, 229, 89);
    fillBox(197, 79, 229, 89, background);

    for (int k = 1; k <= 5; k++) {
        const int top = 151 + 11 * (k - 1);
        capture(sprites.heldSprites[k], smallSpriteWords, 20, top, 52, top + 9);
    }
    fillBox(20, 151, 52, 204, background);

    // Taken after the catcher's box: 33 columns of background and column 230 of the picture.
    capture(sprites.catcherBlank, smallSpriteWords, 197, 79, 230, 89);

    for (int k = 1; k <= 8; k++) {
        capture(sprites.cellSprites[k], smallSpriteWords, tables.binX[k], tables.binY[1],
                tables.binX[k + 1] - 1, tables.binY[2] - 1);
    }
    for (int i = 1; i <= 8; i++) drawSprite(tables.binX[i], 147, sprites.cellSprites[6]);
}

}  // namespace tiltblox
