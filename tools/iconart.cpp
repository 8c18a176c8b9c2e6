// iconart.cpp - draws the desktop icon (a tilted T of coloured blocks on a blue tile) in the
// EGA palette at every size the desktop asks for, and writes each as an indexed PNG.
//
// usage: tiltblox-iconart OUTDIR SIZE...   writes OUTDIR/tiltblox-SIZE.png for each SIZE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace tiltblox::iconart {

// The EGA default palette as 0xRRGGBB, and one more entry that is fully transparent.
constexpr uint32_t palette[17] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF, 0x000000,
};
constexpr int transparent = 16;
constexpr int paletteEntries = 17;

// ---------------------------------------------------------------- the drawing

// One block of the T: its place in the T (column and row, the bar at row 0) and its colour.
struct Block {
    int column, row;
    int colour;
};

// The bar of three blocks and the stem of two, in the game's block colours.
constexpr Block blocks[5] = {
    {-1, 0, 4}, {0, 0, 14}, {1, 0, 9},  // bar: red, yellow, light blue
    {0, 1, 2},  {0, 2, 13},              // stem: green, magenta
};
constexpr double blockPitch = 0.23;  // tile units from one block to the next
constexpr double tiltDegrees = 12.0;
constexpr double pi = 3.14159265358979323846;

// Everything in pixels of the icon being drawn.
struct Look {
    double centreX[5], centreY[5];  // block centres
    double half;                    // half the side of a block, its outline included
    double angle;                   // turn of each block about its centre, radians
    double outline;                 // width of the black lines
    double highlight;               // width of the white top-left edge of a block; 0 for none
    double shadow;                  // offset of the black shadow under the T
    double margin, radius;          // of the rounded tile
};

// Large icons turn the whole T; small ones keep the blocks square to the pixels and only step
// them along the tilt, which reads far better at a few pixels a block.
Look lookFor(int size) {
    Look look;
    double angle = tiltDegrees * pi / 180.0;
    double c = std::cos(angle), s = std::sin(angle);
    bool small = size < 64;
    double pitch = small ? std::round(blockPitch * size) : blockPitch * size;
    look.outline = small ? 1.0 : std::max(1.0, 0.022 * size);
    look.half = (pitch + (small ? look.outline : 0.0)) / 2;
    look.angle = small ? 0.0 : angle;
    double middleX = size / 2.0, middleY = size / 2.0;
    for (int i = 0; i < 5; i++) {
        // the T's middle block sits at the tile centre; the T turns about it
        double dx = blocks[i].column * pitch, dy = (blocks[i].row - 1) * pitch;
        double x = middleX + c * dx - s * dy, y = middleY + s * dx + c * dy;
        if (small) {  // whole pixels for the block's top-left corner
            x = std::round(x - look.half) + look.half;
            y = std::round(y - look.half) + look.half;
        }
        look.centreX[i] = x;
        look.centreY[i] = y;
    }
    look.highlight = size >= 32 ? std::max(1.0, 0.03 * size) : 0.0;
    look.shadow = std::max(1.0, 0.035 * size);
    look.margin = size < 32 ? 0.0 : 0.03 * size;
    look.radius = 0.17 * size;
    return look;
}

// Where a point lies in block i's own square: u, v from -half to half inside.
void toBlock(const Look& look, int i, double x, double y, double& u, double& v) {
    double c = std::cos(look.angle), s = std::sin(look.angle);
    double dx = x - look.centreX[i], dy = y - look.centreY[i];
    u = c * dx + s * dy;
    v = -s * dx + c * dy;
}

int blockColourAt(double x, double y, const Look& look) {
    for (int i = 0; i < 5; i++) {
        double u, v;
        toBlock(look, i, x, y, u, v);
        double h = look.half;
        if (std::fabs(u) > h || std::fabs(v) > h) continue;
        if (std::fabs(u) > h - look.outline || std::fabs(v) > h - look.outline) return 0;
        double inner = -h + look.outline + look.highlight;
        if (look.highlight > 0 && (u < inner || v < inner)) return 15;
        return blocks[i].colour;
    }
    return -1;
}

bool insideBlocks(double x, double y, const Look& look) {
    for (int i = 0; i < 5; i++) {
        double u, v;
        toBlock(look, i, x, y, u, v);
        if (std::fabs(u) <= look.half && std::fabs(v) <= look.half) return true;
    }
    return false;
}

// Distance from the edge of the rounded tile, positive inside.
double tileDepth(double x, double y, int size, const Look& look) {
    double lo = look.margin + look.radius, hi = size - look.margin - look.radius;
    double cx = std::min(std::max(x, lo), hi), cy = std::min(std::max(y, lo), hi);
    return look.radius - std::hypot(x - cx, y - cy);
}

int colourAt(double x, double y, int size, const Look& look) {
    int colour = blockColourAt(x, y, look);
    if (colour >= 0) return colour;
    double depth = tileDepth(x, y, size, look);
    if (depth < 0) return transparent;
    if (insideBlocks(x - look.shadow, y - look.shadow, look)) return 0;
    if (depth < look.outline) return 0;
    return 1;
}

// Each pixel takes the colour most of its samples see: hard edges, palette colours only.
std::vector<uint8_t> drawIcon(int size) {
    constexpr int samples = 5;
    Look look = lookFor(size);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
    for (int py = 0; py < size; py++) {
        for (int px = 0; px < size; px++) {
            int votes[paletteEntries] = {};
            for (int sy = 0; sy < samples; sy++) {
                for (int sx = 0; sx < samples; sx++) {
                    double x = px + (sx + 0.5) / samples;
                    double y = py + (sy + 0.5) / samples;
                    votes[colourAt(x, y, size, look)]++;
                }
            }
            int best = transparent;
            for (int c = 0; c < paletteEntries; c++) {
                if (votes[c] > votes[best]) best = c;
            }
            pixels[static_cast<size_t>(py) * size + px] = static_cast<uint8_t>(best);
        }
    }
    return pixels;
}

}  // namespace tiltblox::iconart

int main(int argc, char** argv) {
    using namespace tiltblox::iconart;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiltblox-iconart OUTDIR SIZE...\n");
        return 2;
    }
    std::string folder = argv[1];
    for (int a = 2; a < argc; a++) {
        char* end = nullptr;
        long size = std::strtol(argv[a], &end, 10);
        if (*argv[a] == '\0' || *end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "tiltblox-iconart: bad size '%s'\n", argv[a]);
            return 2;
        }
        int n = static_cast<int>(size);
        std::string path = folder + "/tiltblox-" + std::to_string(n) + ".png";
        if (!tiltblox::headless::writePalettePng(drawIcon(n).data(), n, n, palette, paletteEntries, transparent,
                                                 path)) {
            std::fprintf(stderr, "tiltblox-iconart: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
