// screen_check.h - checks of what the player sees: text drawn at a pixel place, sprites in place.
#pragma once

#include <string>

#include "game.h"

namespace tiltblox::test {

// True when page `page` shows `text` with its first character's top-left pixel at (x, y),
// every glyph pixel in fg and every other pixel of the cells in bg.
inline bool textShownAt(int page, const std::string& text, int x, int y, int fg, int bg) {
    const uint8_t* pixels = pagePixels(page);
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t* glyph = font8x14[static_cast<unsigned char>(text[i])];
        for (int r = 0; r < 14; r++) {
            for (int k = 0; k < 8; k++) {
                const int px = x + static_cast<int>(i) * 8 + k;
                const bool on = (glyph[r] & (0x80 >> k)) != 0;
                if (pixels[(y + r) * screenWidth + px] != (on ? fg : bg)) return false;
            }
        }
    }
    return true;
}

inline bool textShownInCell(int page, const std::string& text, int row, int column, int fg, int bg) {
    return textShownAt(page, text, (column - 1) * 8, (row - 1) * 14, fg, bg);
}

// True when page 0 shows the sprite with its top-left pixel at (x, y), the order of drawSprite.
inline bool spriteShownAt(int x, int y, const SpriteBuffer& sprite) {
    if (sprite.width == 0) return false;
    for (int r = 0; r < sprite.height; r++) {
        for (int c = 0; c < sprite.width; c++) {
            if (readPixel(x + c, y + r) != sprite.pixels[static_cast<size_t>(r * sprite.width + c)]) return false;
        }
    }
    return true;
}

// True when every pixel of the rectangle on the page has the colour.
inline bool areaIs(int page, int x1, int y1, int x2, int y2, int colour) {
    const uint8_t* pixels = pagePixels(page);
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            if (pixels[y * screenWidth + x] != colour) return false;
        }
    }
    return true;
}

}  // namespace tiltblox::test
