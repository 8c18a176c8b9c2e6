// png.h - pictures written as PNG files: colour indexes with a palette, or 24-bit colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiltblox {

// The bytes of a PNG file of colour indexes, or of 24-bit colour, as the two below write them;
// empty for a picture that cannot be one.
std::vector<uint8_t> palettePng(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours,
                                int transparentIndex);
std::vector<uint8_t> colourPng(const uint32_t* pixels, int width, int height);

// Colour indexes, width x height, row by row, with their palette (0xRRGGBB, up to 256
// colours), optionally with one fully transparent index (-1 for none).
bool writePalettePng(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours,
                     int transparentIndex, const std::string& path);
// 0x..RRGGBB pixels (the top byte is not used) as a 24-bit colour PNG.
bool writeColourPng(const uint32_t* pixels, int width, int height, const std::string& path);

}  // namespace tiltblox
