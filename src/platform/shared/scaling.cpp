// scaling.cpp - the sharp scaling of a page to the picture shown, and the changed-row search behind each frame.
#include "platform/shared/scaling.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace tiltblox {

namespace {

// Where output pixel `i` of `count` samples a page line of `pageSize` pixels enlarged `factor`
// times: the filtered sample at the pixel's centre falls between two enlarged pixels, each of
// which is one page pixel. Gives the two page pixels and the second's share in 256ths.
void samplePoint(int i, int count, int pageSize, int factor, int& first, int& second, uint32_t& share) {
    const int64_t enlarged = static_cast<int64_t>(pageSize) * factor;
    // Centre of pixel i in enlarged pixels, less half a pixel: ((2i + 1) * enlarged - count) / (2 * count).
    const int64_t numerator = (2 * static_cast<int64_t>(i) + 1) * enlarged - count;
    const int64_t denominator = 2 * static_cast<int64_t>(count);
    int64_t at = numerator / denominator;
    int64_t part = ((numerator % denominator) * 256 + count) / denominator;
    if (part == 256) {
        ++at;
        part = 0;
    }
    at = std::min(at, enlarged - 1);
    const int64_t next = std::min(at + 1, enlarged - 1);
    first = static_cast<int>(at / factor);
    second = static_cast<int>(next / factor);
    share = first == second ? 0 : static_cast<uint32_t>(part);
    if (share == 0) second = first;
}

uint32_t blendPixels(uint32_t a, uint32_t b, uint32_t share) {
    const uint32_t keep = 256 - share;
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0xFF00u) * keep + (b & 0xFF00u) * share + 0x8000u) >> 8) & 0xFF00u;
    return 0xFF000000u | redBlue | green;
}

// Page row `pageRow` scaled across, kept in the scratch row of its parity: a row of the result
// needs at most two neighbouring page rows. With a pattern the row depends on the row of the
// result too (`phase`, its number modulo 4).
const uint32_t* scaledAcross(const uint8_t* page, PageScaling& scaling, int pageRow, int phase) {
    const int slot = pageRow & 1;
    const int key = scaling.patterned ? pageRow * 4 + phase : pageRow;
    std::vector<uint32_t>& out = scaling.scratch[slot];
    if (scaling.scratchRow[slot] == key) return out.data();
    const uint8_t* in = page + static_cast<size_t>(pageRow) * screenWidth;
    const ScaledColumn* column = scaling.columns.data();
    const uint32_t* blends = scaling.blends.data();
    uint32_t* to = out.data();
    const int width = scaling.width;
    if (scaling.patterned) {
        const uint16_t* pattern = scaling.pattern[phase];
        for (int x = 0; x < width; ++x) {
            const ScaledColumn& c = column[x];
            const unsigned mask = pattern[x & 3];
            const unsigned left = in[c.left] & 15u;
            const unsigned right = in[c.right] & 15u;
            const unsigned leftShown = left | ((mask >> left) & 1u) << 4;
            const unsigned rightShown = right | ((mask >> right) & 1u) << 4;
            to[x] = blends[c.blend + (leftShown << 5 | rightShown)];
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const ScaledColumn& c = column[x];
            to[x] = blends[c.blend + ((in[c.left] & 15u) << 4 | (in[c.right] & 15u))];
        }
    }
    scaling.scratchRow[slot] = key;
    return to;
}

}  // namespace

PictureArea fourByThreeArea(int outputWidth, int outputHeight) {
    PictureArea area{};
    if (static_cast<int64_t>(outputWidth) * 3 > static_cast<int64_t>(outputHeight) * 4) {
        area.height = outputHeight;
        area.width = (outputHeight * 4 + 1) / 3;
    } else {
        area.width = outputWidth;
        area.height = (outputWidth * 3 + 2) / 4;
    }
    area.x = (outputWidth - area.width) / 2;
    area.y = (outputHeight - area.height) / 2;
    area.whole = area.width == outputWidth && area.height == outputHeight;
    return area;
}

PictureArea scaledArea(ScaleMode mode, int outputWidth, int outputHeight) {
    constexpr int pageWidth = 640;
    constexpr int pageHeight = 350;
    PictureArea area{};
    switch (mode) {
    case ScaleMode::sharp:
        return fourByThreeArea(outputWidth, outputHeight);
    case ScaleMode::integer: {
        const int downMost = outputHeight / pageHeight;
        const int across = std::min(outputWidth / pageWidth, downMost);
        if (across < 1) return fourByThreeArea(outputWidth, outputHeight);
        // On a 4:3 screen a page pixel is 1920/1400 times as tall as it is wide.
        const int down = std::min(downMost, std::max(across, (across * 1920 + 700) / 1400));
        area.width = across * pageWidth;
        area.height = down * pageHeight;
        break;
    }
    case ScaleMode::square:
        if (static_cast<int64_t>(outputWidth) * pageHeight > static_cast<int64_t>(outputHeight) * pageWidth) {
            area.height = outputHeight;
            area.width = std::max(1, (outputHeight * pageWidth + pageHeight / 2) / pageHeight);
        } else {
            area.width = outputWidth;
            area.height = std::max(1, (outputWidth * pageHeight + pageWidth / 2) / pageWidth);
        }
        break;
    }
    area.x = (outputWidth - area.width) / 2;
    area.y = (outputHeight - area.height) / 2;
    area.whole = area.width == outputWidth && area.height == outputHeight;
    return area;
}

void argbPalette(const uint32_t rgb[16], uint32_t argb[16]) {
    for (int i = 0; i < 16; ++i) argb[i] = 0xFF000000u | (rgb[i] & 0xFFFFFFu);
}

void planScaling(PageScaling& scaling, int width, int height, const uint32_t palette[16]) {
    ShownColours colours{};
    for (int i = 0; i < 16; ++i) colours.colour[i] = colours.shade[i] = palette[i];
    colours.patterned = false;
    planScaling(scaling, width, height, colours);
}

void planScaling(PageScaling& scaling, int width, int height, const ShownColours& colours) {
    width = std::max(1, width);
    height = std::max(1, height);
    const int across = std::max(1, (width + screenWidth - 1) / screenWidth);
    const int down = std::max(1, (height + screenHeight - 1) / screenHeight);
    scaling.width = width;
    scaling.height = height;

    scaling.patterned = colours.patterned;
    std::memcpy(scaling.pattern, colours.pattern, sizeof scaling.pattern);
    // The colours a blend table is made of: with a pattern each index's second shade too.
    uint32_t palette[32];
    for (int i = 0; i < 16; ++i) {
        palette[i] = colours.colour[i];
        palette[i + 16] = colours.shade[i];
    }
    const int count = colours.patterned ? 32 : 16;

    // One blend table for each share that some column uses; the plain palette first.
    int tableOf[256];
    std::fill(std::begin(tableOf), std::end(tableOf), -1);
    scaling.blends.clear();
    auto tableFor = [&](uint32_t share) {
        if (tableOf[share] < 0) {
            tableOf[share] = static_cast<int>(scaling.blends.size());
            for (int left = 0; left < count; ++left)
                for (int right = 0; right < count; ++right)
                    scaling.blends.push_back(blendPixels(palette[left], palette[right], share));
        }
        return static_cast<uint32_t>(tableOf[share]);
    };
    tableFor(0);

    scaling.columns.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        int left = 0, right = 0;
        uint32_t share = 0;
        samplePoint(x, width, screenWidth, across, left, right, share);
        scaling.columns[x] = ScaledColumn{static_cast<uint16_t>(left), static_cast<uint16_t>(right), tableFor(share)};
    }
    scaling.rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        int top = 0, bottom = 0;
        uint32_t share = 0;
        samplePoint(y, height, screenHeight, down, top, bottom, share);
        scaling.rows[y] = ScaledRow{static_cast<uint16_t>(top), static_cast<uint16_t>(bottom), share};
    }
    for (int slot = 0; slot < 2; ++slot) {
        scaling.scratch[slot].assign(static_cast<size_t>(width), 0);
        scaling.scratchRow[slot] = -1;
    }
}

bool scaledRowsOf(const PageScaling& scaling, int firstPageRow, int lastPageRow, int& firstRow, int& lastRow) {
    int first = -1, last = -1;
    for (int y = 0; y < scaling.height; ++y) {
        const ScaledRow& row = scaling.rows[y];
        if (row.top > lastPageRow || row.bottom < firstPageRow) continue;
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0) return false;
    firstRow = first;
    lastRow = last;
    return true;
}

void scaleRows(const uint8_t* page, PageScaling& scaling, int firstRow, int lastRow, uint32_t* out, int pitch) {
    // The page may have changed since the last frame: nothing scaled before is kept.
    scaling.scratchRow[0] = scaling.scratchRow[1] = -1;
    const size_t width = static_cast<size_t>(scaling.width);
    for (int y = firstRow; y <= lastRow; ++y, out += pitch) {
        const ScaledRow& row = scaling.rows[y];
        const int phase = y & 3;
        const uint32_t* top = scaledAcross(page, scaling, row.top, phase);
        if (row.share == 0) {
            std::memcpy(out, top, width * sizeof(uint32_t));
            continue;
        }
        const uint32_t* bottom = scaledAcross(page, scaling, row.bottom, phase);
        for (size_t x = 0; x < width; ++x) out[x] = blendPixels(top[x], bottom[x], row.share);
    }
}

bool changedRows(const uint8_t* now, const uint8_t* before, int rows, int& firstRow, int& lastRow) {
    int first = 0;
    while (first < rows && std::memcmp(now + static_cast<size_t>(first) * screenWidth,
                                       before + static_cast<size_t>(first) * screenWidth, screenWidth) == 0)
        ++first;
    if (first == rows) return false;
    int last = rows - 1;
    while (last > first && std::memcmp(now + static_cast<size_t>(last) * screenWidth,
                                       before + static_cast<size_t>(last) * screenWidth, screenWidth) == 0)
        --last;
    firstRow = first;
    lastRow = last;
    return true;
}

}  // namespace tiltblox
