// colourmodes.h - what the screen shows for each colour index: the EGA colours, the same with
// a fine pattern on each block colour, or a palette kept apart for a kind of colour vision.
// Only the picture shown changes: the pages keep their colour indexes.
#pragma once

#include <cstdint>
#include <string>

namespace tiltblox {

enum class ColourMode { standard, patterns, deuteranopia, protanopia, tritanopia };
constexpr int colourModeCount = 5;

// "standard", "patterns", "deuteranopia", "protanopia", "tritanopia"; and back (any case;
// false for another word).
const char* colourModeName(ColourMode mode);
bool colourModeFromName(const std::string& name, ColourMode& mode);
// The mode after this one, back to the first after the last.
ColourMode nextColourMode(ColourMode mode);
// "standard|patterns|..." for help texts.
std::string colourModeNames(const char* between);

// The colours a mode shows, as opaque 0xAARRGGBB pixels, made from the `standard` colours
// (0xRRGGBB, the EGA palette) of the pages. Where `patterned`, index i shows
// `shade[i]` instead of `colour[i]` at each picture pixel (x, y) whose bit i is set in
// `pattern[y % 4][x % 4]`.
struct ShownColours {
    uint32_t colour[16];
    uint32_t shade[16];
    uint16_t pattern[4][4];
    bool patterned;
};
ShownColours shownColours(ColourMode mode, const uint32_t standard[16]);

// The same colours with red and blue changed round (for pixels kept as bytes red, green,
// blue, alpha).
void swapRedAndBlue(ShownColours& colours);

}  // namespace tiltblox
