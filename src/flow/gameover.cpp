// gameover.cpp - the play-again question that ends every game.
#include <string>

#include "game.h"

namespace tiltblox {

[[noreturn]] void askAnotherGame() {
    selectTextPage(page0Start);
    for (int i = 1; i <= 10; ++i) {
        for (int j = 1; j <= 10; ++j) drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[7]);
    }
    fillBox(tables.binX[3] + 1, tables.binY[5] + 1, tables.binX[9] - 1, tables.binY[6] - 1, 9);
    drawTextAt("   ANOTHER GAME ? (Y/N)", tables.binX[3] + 5, tables.binY[5] + 5, 15, 9);
    showPage(page0Start);

    flushKeyboard();
    if (waitKeyFromSet("yYnN") == "N") exitProgram();

    // Another game: everything back to program start, sound on again, nothing of the old
    // game's bonus state kept. The marker tells start-up to skip the intro; if it cannot be
    // written the new game simply starts with the intro.
    resetGameState();
    resetSound();
    const std::string marker = fileNumber(0) + lineEnd;
    std::string there;
    writeFileSafely(restartMarkerFile, marker, readFileLimited(restartMarkerFile, there, 64) && there == marker);
    throw NewGame{};
}

}  // namespace tiltblox
