// sdldemo.cpp - tries out the SDL back end alone: both pages in all 16 colours, page switches,
// a jingle, the bell, and the codes of every key typed.
//
// usage: tiltblox-sdldemo [SECONDS]   (default 30; Escape ends it sooner)
//   P shows the other page, T plays the jingle again, B sounds the bell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tiltblox::demo {

const char* const colourNames[16] = {"BLACK",      "BLUE",       "GREEN",       "CYAN",
                                     "RED",        "MAGENTA",    "BROWN",       "LIGHT GREY",
                                     "DARK GREY",  "LIGHT BLUE", "LIGHT GREEN", "LIGHT CYAN",
                                     "LIGHT RED",  "LIGHT MAG.", "YELLOW",      "WHITE"};

std::string hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// Page 0: sixteen colour bars drawn with boxes, fine lines and a checker board that show
// any unevenness of the scaling.
void drawPage0() {
    selectTextPage(page0Start);
    fillBox(0, 0, 639, 349, 1);
    drawBox(0, 0, 639, 349, 15);
    drawTextCell(" TILTBLOX BACK END DEMO - PAGE 0 ", 1, 24, 14, 1);
    for (int c = 0; c < 16; ++c) {
        const int x = 8 + c * 39;
        fillBox(x, 24, x + 36, 150, c);
        drawBox(x, 24, x + 36, 150, 7);
        drawTextAt(hex2(c), x + 11, 154, 15, 1);
    }
    for (int c = 0; c < 16; ++c) {
        const int row = 13 + c / 2;
        const int column = c % 2 == 0 ? 2 : 22;
        drawTextCell(std::string(" ") + colourNames[c] + " ", row, column, c, c == 0 ? 7 : 0);
    }
    // One-pixel lines 1, 2 and 3 pixels apart, and a one-pixel checker board.
    for (int i = 0; i < 40; ++i) drawBox(330 + i * 2, 178, 330 + i * 2, 230, 15);
    for (int i = 0; i < 27; ++i) drawBox(420, 178 + i * 2, 500, 178 + i * 2, 14);
    for (int y = 178; y < 232; ++y)
        for (int x = 520; x < 630; ++x)
            if ((x + y) % 2 == 0) fillBox(x, y, x, y, 15);
    drawTextCell("P: OTHER PAGE  T: TUNE  B: BELL  ESC: END", 25, 2, 11, 1);
}

// Page 1: the same colours as nested frames, drawn on the text page.
void drawPage1() {
    selectTextPage(page1Start);
    drawFrameBox(1, 1, 638, 348, 4, 0, 1, 1);
    for (int c = 0; c < 16; ++c) {
        const int inset = 20 + c * 9;
        drawFrameBox(inset + 60, inset, 579 - inset, 329 - inset, c, -1, 4, 4);
    }
    drawTextAt(" TILTBLOX BACK END DEMO - PAGE 1 ", 188, 8, 0, 14);
    drawTextAt("P: OTHER PAGE  T: TUNE  B: BELL  ESC: END", 8, 336, 14, 0);
    selectTextPage(page0Start);
}

// The key lines go on both pages at the same place, so either page shows them.
void showKey(const KeyPress& key, int count, const std::string& history) {
    std::string text = "KEY " + std::to_string(count) + ": CHAR " + hex2(key.character);
    if (key.character >= 32 && key.character < 127) text += std::string(" '") + static_cast<char>(key.character) + "'";
    else text += "    ";
    text += " SCAN " + hex2(key.scan) + "   ";
    for (int page : {0, 1}) {
        selectTextPage(page == 0 ? page0Start : page1Start);
        drawTextAt(text, 232, 250, 15, 0);
        drawTextAt(history, 232, 266, 10, 0);
    }
    selectTextPage(page0Start);
}

void showClock(uint32_t ticks) {
    const std::string text = " TICK " + std::to_string(ticks) + "  " + timeOfDayText() + " ";
    for (int page : {0, 1}) {
        selectTextPage(page == 0 ? page0Start : page1Start);
        drawTextAt(text, 232, 290, 0, 7);
    }
    selectTextPage(page0Start);
}

int run(int seconds) {
    if (queryDisplay().kind == 0) {
        textScreenPrint(10, 5, "NO DISPLAY FOR THE DEMO");
        platformExit(1);
    }
    enterGraphicsMode();
    selectFont8x14();
    drawPage0();
    drawPage1();
    showPage(page1Start);
    waitTicks(18);
    showPage(page0Start);
    playTune("MBO1L16ABCDEFGGFEDCBAABCDEFG");

    const uint32_t start = tickCount();
    const uint32_t limit = static_cast<uint32_t>(seconds * 18.2065);
    int shown = 0;
    int count = 0;
    std::string history;
    for (;;) {
        const uint32_t now = tickCount() - start;
        if (now >= limit) break;
        showClock(now);
        KeyPress key = pollKey();
        if (key.character == 0 && key.scan == 0) {
            waitTicks(1);
            continue;
        }
        ++count;
        std::printf("key %02X %02X\n", key.character, key.scan);
        std::fflush(stdout);
        history = hex2(key.character) + "/" + hex2(key.scan) + " " + history;
        history.resize(std::min<size_t>(history.size(), 48));
        showKey(key, count, history);
        if (key.character == 27) break;
        const int upper = key.character >= 'a' && key.character <= 'z' ? key.character - 32 : key.character;
        if (upper == 'P') {
            shown = 1 - shown;
            showPage(shown == 0 ? page0Start : page1Start);
        } else if (upper == 'T') {
            playTune("MBO1L16ABCDEFGGFEDCBAABCDEFG");
        } else if (upper == 'B') {
            beep();
        }
    }
    leaveGraphicsMode();
    textScreenClear();
    platformExit(0);
}

}  // namespace tiltblox::demo

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    return tiltblox::demo::run(seconds > 0 ? seconds : 30);
}
