// blockcolours.h - the five block colours and the order of their sprites: shared by the
// game's tables and by the program that draws the picture.
#pragma once

#include <cstdint>

namespace tiltblox {

constexpr int16_t blockRed = 4;
constexpr int16_t blockLightBlue = 9;
constexpr int16_t blockGreen = 2;
constexpr int16_t blockLightMagenta = 13;
constexpr int16_t blockYellow = 14;
constexpr int16_t mysteryBlock = 0;  // black on the ramp; one of the five once it leaves it

// Colour k = 1..5 has held-block sprite k and cell sprite k; the trophies, the reveal of a
// mystery block and the bonus-square draw take the colours in this order too.
inline constexpr int16_t blockColours[6] = {mysteryBlock, blockRed, blockLightBlue, blockGreen, blockLightMagenta,
                                            blockYellow};

// The sprite number 1..5 of a block colour; 0 for any other colour.
constexpr int blockSpriteOf(int colour) {
    for (int k = 1; k <= 5; ++k) {
        if (blockColours[k] == colour) return k;
    }
    return 0;
}

}  // namespace tiltblox
