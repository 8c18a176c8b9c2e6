// intro.cpp - the credit and version lines typed onto the title picture, and the prompt
// that starts the first level.
#include "game.h"

namespace tiltblox {

namespace {

constexpr const char* creditLine = "Program by Corvin Tallowby";
constexpr const char* versionLine = " Version 1.0  April 1991";
constexpr const char* beginPrompt = " PRESS ANY KEY TO BEGIN GAME ";

void typeLine(const std::string& line, int x, int y) {
    for (size_t i = 1; i <= line.size(); i++) drawTextAt(line.substr(0, i), x, y, 14, 1);
}

}  // namespace

void typeIntro() {
    typeLine(creditLine, tables.binX[3], tables.binY[8] - 7);
    typeLine(versionLine, tables.binX[3], tables.binY[8] + 8);
}

void titlePrompt() {
    drawTextAt(beginPrompt, 200, 83, 15, 4);
    flushKeyboard();
    waitAnyKey();
    drawTextAt(std::string(29, ' '), 200, 83, 1, 1);
    selectTextPage(tables.pageStart[1]);
    blankTitlePanel();
    selectTextPage(tables.pageStart[0]);
    waitSeconds(1);
}

}  // namespace tiltblox
