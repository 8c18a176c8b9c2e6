// colourmodes.cpp - the colours shown in each colour mode.
#include "platform/shared/colourmodes.h"

#include "platform/shared/words.h"

namespace tiltblox {

namespace {

constexpr const char* modeNames[colourModeCount] = {"standard", "patterns", "deuteranopia", "protanopia",
                                                    "tritanopia"};

// The five block colours: red, light blue, green, light magenta, yellow.
constexpr int blockColours[5] = {4, 9, 2, 13, 14};

// For the three kinds of colour vision that lack one kind of cone, the five block colours
// in the order above. Each set starts from Okabe and Ito's colour-universal-design palette
// (vermillion D55E00, sky blue 56B4E9, bluish green 009E73, reddish purple CC79A7, yellow
// F0E442) and moves each colour within reach of that start so that, once a picture has
// gone through the simulation of that vision by Machado, Oliveira and Fernandes (2009,
// severity 1.0), the five stay far apart in CIELAB from each other and from the blue
// ground, the grey lines and the white cells around them (a smallest distance of about 33
// for deuteranopia and 50 for the others, against about 20 for the EGA colours).
constexpr uint32_t deuteranopiaBlocks[5] = {0x964300, 0x4874FF, 0x2E8B57, 0xFF70F0, 0xF1FF8E};
constexpr uint32_t protanopiaBlocks[5] = {0xB31300, 0x4E86FF, 0x32E086, 0x842C5A, 0xFFFD00};
constexpr uint32_t tritanopiaBlocks[5] = {0xFF1100, 0x59F8F2, 0x00792E, 0x862AC1, 0xF19827};

// For the patterns: each block colour's second shade, a lighter one for the dark colours
// and a darker one for the light ones, and where the picture shows it.
struct Pattern {
    uint32_t shade;
    bool (*at)(int x, int y);
};
constexpr Pattern blockPatterns[5] = {
    {0xD26A6A, [](int x, int y) { return ((x + y) & 3) < 2; }},                             // stripes
    {0x2424A0, [](int x, int y) { return (x & 3) == 1 && (y & 3) == 1; }},                  // dots
    {0x78D278, [](int x, int y) { return (((x >> 1) ^ (y >> 1)) & 1) != 0; }},               // checks
    {0x962896, [](int x, int y) { return ((x + y) & 3) == 0 || ((x - y + 4) & 3) == 0; }},  // cross-hatch
    {0xFFFF55, [](int, int) { return false; }},                                             // plain
};

}  // namespace

const char* colourModeName(ColourMode mode) {
    const int at = static_cast<int>(mode);
    return at >= 0 && at < colourModeCount ? modeNames[at] : modeNames[0];
}

bool colourModeFromName(const std::string& name, ColourMode& mode) {
    const int at = indexOfName(modeNames, colourModeCount, name);
    if (at < 0) return false;
    mode = static_cast<ColourMode>(at);
    return true;
}

ColourMode nextColourMode(ColourMode mode) {
    return static_cast<ColourMode>((static_cast<int>(mode) + 1) % colourModeCount);
}

std::string colourModeNames(const char* between) {
    std::string names;
    for (int i = 0; i < colourModeCount; ++i) names += (i ? between : "") + std::string(modeNames[i]);
    return names;
}

ShownColours shownColours(ColourMode mode, const uint32_t standard[16]) {
    ShownColours shown{};
    for (int i = 0; i < 16; ++i) shown.colour[i] = standard[i] & 0xFFFFFFu;
    const uint32_t* blocks = mode == ColourMode::deuteranopia ? deuteranopiaBlocks
                             : mode == ColourMode::protanopia ? protanopiaBlocks
                             : mode == ColourMode::tritanopia ? tritanopiaBlocks
                                                              : nullptr;
    if (blocks)
        for (int k = 0; k < 5; ++k) shown.colour[blockColours[k]] = blocks[k];
    for (int i = 0; i < 16; ++i) shown.shade[i] = shown.colour[i];
    shown.patterned = mode == ColourMode::patterns;
    if (shown.patterned) {
        for (int k = 0; k < 5; ++k) {
            shown.shade[blockColours[k]] = blockPatterns[k].shade;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if (blockPatterns[k].at(x, y)) shown.pattern[y][x] |= static_cast<uint16_t>(1u << blockColours[k]);
        }
    }
    for (int i = 0; i < 16; ++i) {
        shown.colour[i] |= 0xFF000000u;
        shown.shade[i] |= 0xFF000000u;
    }
    return shown;
}

void swapRedAndBlue(ShownColours& colours) {
    auto swap = [](uint32_t pixel) {
        return (pixel & 0xFF00FF00u) | (pixel & 0xFFu) << 16 | (pixel >> 16 & 0xFFu);
    };
    for (int i = 0; i < 16; ++i) {
        colours.colour[i] = swap(colours.colour[i]);
        colours.shade[i] = swap(colours.shade[i]);
    }
}

}  // namespace tiltblox
