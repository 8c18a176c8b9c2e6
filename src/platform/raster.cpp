// raster.cpp - sprites, boxes, flood fill and pixel probes, all on page 0.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace tiltblox {

namespace {

// x is checked on its own because the callers index with y * screenWidth + x: x = screenWidth on
// row 0 would land on the first pixel of row 1.
bool inside(int x, int y) { return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight; }

uint8_t colourIndex(int colour) { return static_cast<uint8_t>(colour & 15); }

// The rectangle between two corners, clipped to the surface; false when nothing is left.
bool clipRectangle(int& x1, int& y1, int& x2, int& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1);
    y2 = std::min(y2, screenHeight - 1);
    return x1 <= x2 && y1 <= y2;
}

}  // namespace

SpriteBuffer newSpriteBuffer(int words) {
    SpriteBuffer buffer;
    buffer.capacityWords = words;
    return buffer;
}

// Counts the sprite as four bit planes, each row padded to whole bytes, plus 4 bytes, although
// pixels holds one byte per pixel. A 9 x 10 sprite takes 2 bytes per plane row, so 4 + 4 * 2 * 10
// = 84 bytes, or 42 words. The sums are in long long because large sides would overflow an int.
bool spriteFits(int words, int width, int height) {
    if (words < 0 || width < 0 || height < 0) return false;
    const long long bytesPerPlaneRow = (static_cast<long long>(width) + 7) / 8;
    const long long needed = 4 + 4 * bytesPerPlaneRow * height;
    return needed <= 2LL * words;
}

void captureSprite(int x1, int y1, int x2, int y2, SpriteBuffer& buffer) {
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int width = std::abs(x2 - x1) + 1;
    const int height = std::abs(y2 - y1) + 1;
    // Emptied before the size check, so a buffer too small for the rectangle ends at 0 x 0, which
    // drawSprite skips, instead of keeping its former picture.
    buffer.width = 0;
    buffer.height = 0;
    buffer.pixels.clear();
    if (!spriteFits(buffer.capacityWords, width, height)) return;

    buffer.width = width;
    buffer.height = height;
    buffer.pixels.assign(static_cast<size_t>(width) * height, 0);
    const uint8_t* page = pagePixels(0);
    for (int row = 0; row < height; ++row) {
        const int y = top + row;
        for (int col = 0; col < width; ++col) {
            const int x = left + col;
            // Pixels beyond the surface are captured as black.
            if (inside(x, y))
                buffer.pixels[static_cast<size_t>(row) * width + col] = page[y * screenWidth + x];
        }
    }
}

void drawSprite(int x, int y, const SpriteBuffer& buffer) {
    if (buffer.width <= 0 || buffer.height <= 0) return;
    if (buffer.pixels.size() < static_cast<size_t>(buffer.width) * buffer.height) return;
    // With x = -3 and a width of 10, columns 3..9 are drawn at 0..6, so x + firstCol below is
    // never negative.
    const int firstCol = std::max(0, -x);
    const int lastCol = std::min(buffer.width, screenWidth - x);  // exclusive
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(buffer.height, screenHeight - y);
    if (firstCol >= lastCol || firstRow >= lastRow) return;
    uint8_t* page = pagePixelsForWriting(0);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* from = &buffer.pixels[static_cast<size_t>(row) * buffer.width + firstCol];
        // Colour 0 is copied like the others: no pixel of a sprite is transparent.
        std::copy(from, from + (lastCol - firstCol), page + (y + row) * screenWidth + x + firstCol);
    }
}

void fillBox(int x1, int y1, int x2, int y2, int colour) {
    if (!clipRectangle(x1, y1, x2, y2)) return;
    uint8_t* page = pagePixelsForWriting(0);
    const uint8_t c = colourIndex(colour);
    for (int y = y1; y <= y2; ++y) std::fill(page + y * screenWidth + x1, page + y * screenWidth + x2 + 1, c);
}

// Each edge is clipped by itself, so one that lies off the surface vanishes; clipping the whole
// box first would draw it along the surface's rim instead.
void drawBox(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    fillBox(x1, y1, x2, y1, colour);
    fillBox(x1, y2, x2, y2, colour);
    fillBox(x1, y1, x1, y2, colour);
    fillBox(x2, y1, x2, y2, colour);
}

// Scan-line fill over the 4-connected area around (x, y) bounded by the border colour.
// A separate mark of visited pixels keeps the fill correct where the area already holds
// the fill colour.
void floodFill(int x, int y, int fillColour, int borderColour) {
    if (!inside(x, y)) return;
    const uint8_t* current = pagePixels(0);
    // Compared without the mask that fillColour gets: -1 matches no pixel, and the fill then
    // spreads over the whole surface.
    const int border = borderColour;
    if (current[y * screenWidth + x] == border) return;

    uint8_t* page = pagePixelsForWriting(0);
    const uint8_t fill = colourIndex(fillColour);
    // Visit marks are stamps of the fill they belong to, so no clearing between fills.
    static std::vector<uint16_t> visited(pagePixelCount, 0);
    static uint16_t stamp = 0;
    // After 65535 fills the stamp wraps to 0, the value of pixels never visited. The marks are
    // cleared then, or old stamps would later pass for current ones and leave holes.
    if (++stamp == 0) {
        std::fill(visited.begin(), visited.end(), 0);
        stamp = 1;
    }

    struct Seed {
        int x, y;
    };
    // Kept between calls to reuse its memory. Like visited and stamp it is shared by all calls, so
    // two threads must not fill at once.
    static std::vector<Seed> stack;
    stack.clear();
    stack.push_back({x, y});

    auto open = [&](int px, int py) {
        const int i = py * screenWidth + px;
        return visited[i] != stamp && page[i] != border;
    };

    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        // Two seeds can belong to one run, for instance when it is reached from above and from
        // below; the first one popped fills it and the other ends here.
        if (!open(seed.x, seed.y)) continue;
        uint8_t* line = page + seed.y * screenWidth;
        uint16_t* mark = visited.data() + seed.y * screenWidth;
        int left = seed.x;
        while (left > 0 && mark[left - 1] != stamp && line[left - 1] != border) --left;
        int right = seed.x;
        while (right < screenWidth - 1 && mark[right + 1] != stamp && line[right + 1] != border) ++right;
        for (int i = left; i <= right; ++i) {
            line[i] = fill;
            mark[i] = stamp;
        }
        // One seed for each run of open pixels in the rows above and below.
        for (int ny : {seed.y - 1, seed.y + 1}) {
            if (ny < 0 || ny >= screenHeight) continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                if (open(i, ny)) {
                    // A border pixel at column 15 beside a span 10..20 gives seeds at 10 and 16. A
                    // run may reach beyond the span on either side; the widening from its seed
                    // picks that up.
                    if (!inRun) stack.push_back({i, ny});
                    inRun = true;
                } else {
                    inRun = false;
                }
            }
        }
    }
}

int readPixel(int x, int y) {
    if (!inside(x, y)) return -1;
    return pagePixels(0)[y * screenWidth + x];
}

}  // namespace tiltblox
