// png.h - pictures written as PNG files: colour indexes with a palette, or 24-bit colour.
#pragma once

#include <cstdint>
#include <string>

namespace tiltblox {

// Colour indexes, width x height, row by row, with their palette (0xRRGGBB, up to 256
// colours), optionally with one fully transparent index (-1 for none).
bool writePalettePng(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours,
                     int transparentIndex, const std::string& path);
// 0x..RRGGBB pixels (the top byte is not used) as a 24-bit colour PNG.
bool writeColourPng(const uint32_t* pixels, int width, int height, const std::string& path);

}  // namespace tiltblox
