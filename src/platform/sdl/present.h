// present.h - colour indexes of a page turned into the window texture's 32-bit pixels.
#pragma once

#include <cstdint>

namespace tiltblox::sdl {

// The palette as opaque ARGB8888 pixels.
void argbPalette(const uint32_t rgb[16], uint32_t argb[16]);

// Rows firstRow..lastRow (inclusive) of a 640-pixel-wide index picture into 32-bit pixels
// laid out the same way (640 per row).
void convertRows(const uint8_t* indexes, const uint32_t palette[16], uint32_t* pixels, int firstRow,
                 int lastRow);

// Rows firstRow..lastRow of a 640-pixel-wide picture of 32-bit pixels, enlarged by whole
// pixels: every pixel becomes a block `across` wide and `down` high, into a picture
// 640 * across pixels wide.
void enlargeRows(const uint32_t* pixels, int firstRow, int lastRow, int across, int down, uint32_t* enlarged);

// The first and last of `rows` rows of 640 pixels in which the two pictures differ; false
// when they are the same.
bool changedRows(const uint8_t* now, const uint8_t* before, int rows, int& firstRow, int& lastRow);

}  // namespace tiltblox::sdl
