// pause.cpp - the pause behind the title page, and the sound switch.
#include "game.h"

namespace tiltblox {

void blankTitlePanel() {
    drawFrameBox(tables.binX[2] + 3, tables.binY[2] + 3, tables.binX[10] - 3, tables.binY[10] - 3, 1, 1, 1, 1);
}

// Everything is drawn on the second page before it is shown, so the field on the first page stays
// intact and needs no redrawing. Earlier key presses are flushed, or one could end the pause
// immediately.
void pauseGame() {
    selectTextPage(tables.pageStart[1]);
    blankTitlePanel();
    drawTextAt(" GAME PAUSED... ", tables.binX[4] + 4, tables.binY[5], 4, 15);
    drawTextAt(" < PRESS ANY KEY TO CONTINUE > ", tables.binX[3] - 5, tables.binY[8], 14, 1);
    showPage(tables.pageStart[1]);
    flushKeyboard();
    waitAnyKey();
    blankTitlePanel();
    selectTextPage(tables.pageStart[0]);
    showPage(tables.pageStart[0]);
}

void toggleSound() {
    if (game.soundOff == 1) {
        game.soundOff = 0;
        playTone(300, 0.5);
    } else if (game.soundOff == 0) {
        game.soundOff = 1;
    }
    showPanelMessage(game.soundOff == 0 ? "SOUND ON" : "SOUND OFF");
    waitSeconds(2);
    // Nine blanks cover "SOUND OFF", the longer of the two messages.
    blankPanelMessage(9);
}

}  // namespace tiltblox
