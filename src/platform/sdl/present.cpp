// present.cpp - the index-to-pixel conversion and the changed-row search behind each frame.
#include "platform/sdl/present.h"

#include <cstring>

#include "platform/platform.h"

namespace tiltblox::sdl {

void argbPalette(const uint32_t rgb[16], uint32_t argb[16]) {
    // The top byte of an entry is replaced by full opacity: 0x00AA5500 becomes 0xFFAA5500.
    for (int i = 0; i < 16; ++i) argb[i] = 0xFF000000u | (rgb[i] & 0xFFFFFFu);
}

void convertRows(const uint8_t* indexes, const uint32_t palette[16], uint32_t* pixels, int firstRow,
                 int lastRow) {
    const uint8_t* in = indexes + static_cast<size_t>(firstRow) * screenWidth;
    uint32_t* out = pixels + static_cast<size_t>(firstRow) * screenWidth;
    // lastRow is included, hence the + 1: rows 3..3 convert one row.
    const size_t count = static_cast<size_t>(lastRow - firstRow + 1) * screenWidth;
    // The mask keeps the lookup within the 16 entries whatever the byte holds.
    for (size_t i = 0; i < count; ++i) out[i] = palette[in[i] & 15];
}

void enlargeRows(const uint32_t* pixels, int firstRow, int lastRow, int across, int down, uint32_t* enlarged) {
    const size_t width = static_cast<size_t>(screenWidth) * across;
    for (int y = firstRow; y <= lastRow; ++y) {
        const uint32_t* in = pixels + static_cast<size_t>(y) * screenWidth;
        // Enlarged rows follow each other without padding. With down = 3, row 5 starts at enlarged
        // row 15 and takes up 15..17.
        uint32_t* first = enlarged + static_cast<size_t>(y) * down * width;
        uint32_t* out = first;
        for (int x = 0; x < screenWidth; ++x)
            for (int k = 0; k < across; ++k) *out++ = in[x];
        // Only the first line of a block is built pixel by pixel; the other down - 1 are copies of
        // it, none when down is 1.
        for (int r = 1; r < down; ++r) std::memcpy(first + r * width, first, width * sizeof(uint32_t));
    }
}

bool changedRows(const uint8_t* now, const uint8_t* before, int rows, int& firstRow, int& lastRow) {
    int first = 0;
    while (first < rows && std::memcmp(now + static_cast<size_t>(first) * screenWidth,
                                       before + static_cast<size_t>(first) * screenWidth, screenWidth) == 0)
        ++first;
    if (first == rows) return false;
    int last = rows - 1;
    // Row first is known to differ, so this search ends there at the latest. Equal rows between
    // the two ends still count as part of the range.
    while (last > first && std::memcmp(now + static_cast<size_t>(last) * screenWidth,
                                       before + static_cast<size_t>(last) * screenWidth, screenWidth) == 0)
        --last;
    firstRow = first;
    lastRow = last;
    return true;
}

}  // namespace tiltblox::sdl
