// quit.cpp - the quit question during play, and the one clean way out of the program.
#include <algorithm>
#include <string>

#include "game.h"

namespace tiltblox {

void confirmQuit() {
    selectFont8x14();

    // The area under the box, restored exactly whatever the answer.
    const int left = tables.binX[4];
    const int top = tables.binY[3];
    SpriteBuffer quitBoxSave = newSpriteBuffer(2201);
    captureSprite(left, top, tables.binX[8], tables.binY[5], quitBoxSave);

    fillBox(left + 1, top + 1, tables.binX[8] - 2, tables.binY[5] - 2, 14);
    drawTextAt(" QUIT TILTBLOX ?", left + 8, top + 5, 4, 14);
    drawTextAt("     (Y/N)    ", left + 8, top + 17, 4, 14);

    // Nothing moves while the question waits; keys other than the answers are discarded.
    std::string answer = waitKeyFromSet("YyNn");
    drawSprite(left, top, quitBoxSave);
    if (answer == "N") return;

    game.levelOver = 1;
    showScoreBoardAfterGame();
}

[[noreturn]] void exitProgram() {
    fillBox(0, 0, screenWidth - 1, screenHeight - 1, 0);
    uint8_t* titlePage = pagePixelsForWriting(1);
    std::fill(titlePage, titlePage + pagePixelCount, uint8_t{0});
    leaveGraphicsMode();
    textScreenClear();
    platformExit(0);
}

}  // namespace tiltblox
