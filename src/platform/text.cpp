// text.cpp - 8 x 14 text and frame boxes on the text page.
#include <algorithm>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

constexpr int glyphWidth = 8;
constexpr int glyphHeight = 14;

// Fills a rectangle (corners included, clipped to the page) on the text page.
void fillOnTextPage(uint8_t* page, int x1, int y1, int x2, int y2, int colour) {
    // Clipping comes before the emptiness test, so a rectangle wholly off the page, or one with
    // its corners swapped, ends up with x1 > x2 or y1 > y2 and draws nothing: x from -3 to -1
    // becomes 0 to -1.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1);
    y2 = std::min(y2, screenHeight - 1);
    if (x1 > x2 || y1 > y2) return;
    const uint8_t c = static_cast<uint8_t>(colour & 15);
    // std::fill stops before its end pointer, hence the + 1 that keeps column x2 in.
    for (int y = y1; y <= y2; ++y) std::fill(page + y * screenWidth + x1, page + y * screenWidth + x2 + 1, c);
}

}  // namespace

// There is only the one font; the call is kept for the places the game selects it.
void selectFont8x14() {}

void drawGlyphs(uint8_t* picture, const std::string& text, int x, int y, int foreground, int background) {
    const uint8_t fg = static_cast<uint8_t>(foreground & 15);
    const uint8_t bg = static_cast<uint8_t>(background & 15);
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, codes from 128 up would index before the font table without this
        // cast.
        const uint8_t* glyph = font8x14[static_cast<uint8_t>(text[i])];
        // Cells only move right, so the first one past the right edge ends the text; the 64-bit
        // sum keeps long texts from overflowing.
        const long long cellX = x + static_cast<long long>(glyphWidth) * static_cast<long long>(i);
        if (cellX >= screenWidth) break;
        for (int r = 0; r < glyphHeight; ++r) {
            const int py = y + r;
            if (py < 0 || py >= screenHeight) continue;
            uint8_t* line = picture + py * screenWidth;
            for (int k = 0; k < glyphWidth; ++k) {
                const long long px = cellX + k;
                if (px < 0 || px >= screenWidth) continue;
                // The top bit is the leftmost pixel. Clear bits are painted too, so text covers
                // what was under its cells.
                line[px] = (glyph[r] & (0x80u >> k)) ? fg : bg;
            }
        }
    }
}

void drawTextAt(const std::string& text, int x, int y, int foreground, int background) {
    if (text.empty()) return;
    drawGlyphs(pagePixelsForWriting(textPage()), text, x, y, foreground, background);
}

// Rows and columns count from 1: row 2, column 3 starts at x 16, y 14.
void drawTextCell(const std::string& text, int row, int column, int foreground, int background) {
    drawTextAt(text, (column - 1) * glyphWidth, (row - 1) * glyphHeight, foreground, background);
}

// The frame lies outside the given corners. Corners 10,10 to 20,20 with height 2 and width 3 give
// a top bar over x 7..23, y 8..9, and a left bar over x 7..9, y 10..20. A negative fillColour
// leaves the inside as it was.
void drawFrameBox(int x1, int y1, int x2, int y2, int frameColour, int fillColour, int frameHeight,
                  int frameWidth) {
    uint8_t* page = pagePixelsForWriting(textPage());
    const int h = frameHeight;
    const int w = frameWidth;
    if (fillColour >= 0) fillOnTextPage(page, x1, y1, x2, y2, fillColour);
    if (h != 0) {
        fillOnTextPage(page, x1 - w, y1 - h, x2 + w, y1 - 1, frameColour);
        fillOnTextPage(page, x1 - w, y2 + 1, x2 + w, y2 + h, frameColour);
    }
    if (w != 0) {
        fillOnTextPage(page, x1 - w, y1, x1 - 1, y2, frameColour);
        fillOnTextPage(page, x2 + 1, y1, x2 + w, y2, frameColour);
    }
}

}  // namespace tiltblox
