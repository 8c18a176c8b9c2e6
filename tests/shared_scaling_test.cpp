// shared_scaling_test.cpp - the page sharp-scaled into the picture shown, and the search for changed rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/scaling.h"

namespace tiltblox {
namespace {

struct Size {
    int width, height;
};

// Window areas of many kinds: smaller than the page, between one and two times, exact
// multiples across, down or both, and large.
const Size sizes[] = {{320, 240}, {640, 350}, {800, 600}, {1000, 750}, {1152, 864},
                      {1280, 700}, {1280, 960}, {1440, 1080}, {1920, 1050}, {1921, 1441}};

std::vector<uint8_t> randomPage(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> page(pagePixelCount);
    for (uint8_t& pixel : page) pixel = static_cast<uint8_t>(random() % 16);
    return page;
}

std::vector<uint32_t> scaleWhole(const std::vector<uint8_t>& page, PageScaling& scaling) {
    std::vector<uint32_t> out(static_cast<size_t>(scaling.width) * scaling.height, 0x12345678u);
    scaleRows(page.data(), scaling, 0, scaling.height - 1, out.data(), scaling.width);
    return out;
}

const uint32_t* argb() {
    static uint32_t palette[16];
    argbPalette(egaPalette, palette);
    return palette;
}

int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(ScalingTest, ChangedRowsSpanTheFirstToTheLastDifference) {
    std::vector<uint8_t> before(pagePixelCount, 1), now(pagePixelCount, 1);
    int first = -1, last = -1;
    EXPECT_FALSE(changedRows(now.data(), before.data(), screenHeight, first, last));

    now[5 * screenWidth + 639] = 2;
    now[200 * screenWidth] = 3;
    ASSERT_TRUE(changedRows(now.data(), before.data(), screenHeight, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 200);

    now = before;
    now[pagePixelCount - 1] = 15;
    ASSERT_TRUE(changedRows(now.data(), before.data(), screenHeight, first, last));
    EXPECT_EQ(first, screenHeight - 1);
    EXPECT_EQ(last, screenHeight - 1);
}

TEST(ScalingTest, PaletteIsOpaqueArgb) {
    const uint32_t* palette = argb();
    EXPECT_EQ(palette[0], 0xFF000000u);
    EXPECT_EQ(palette[9], 0xFF5555FFu);
    EXPECT_EQ(palette[14], 0xFFFFFF55u);
}

// A whole multiple of the page in both directions is plain pixel doubling.
TEST(ScalingTest, WholeMultiplesAreNearestPixel) {
    const std::vector<uint8_t> page = randomPage(1);
    for (Size size : {Size{640, 350}, Size{1280, 700}, Size{1920, 1050}, Size{640, 1050}, Size{2560, 700}}) {
        PageScaling scaling;
        planScaling(scaling, size.width, size.height, argb());
        const std::vector<uint32_t> out = scaleWhole(page, scaling);
        const int across = size.width / screenWidth;
        const int down = size.height / screenHeight;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                ASSERT_EQ(out[static_cast<size_t>(y) * size.width + x],
                          argb()[page[(y / down) * screenWidth + x / across]])
                    << size.width << "x" << size.height << " at " << x << "," << y;
    }
}

// One axis of a filtered reduction of the page enlarged by whole pixels: for output pixel i
// the two enlarged pixels around its centre, as page pixels, and the second one's weight.
void filterTaps(int i, int count, int pageSize, int& first, int& second, double& weight) {
    const int factor = std::max(1, (count + pageSize - 1) / pageSize);
    const int enlarged = pageSize * factor;
    const double at = (i + 0.5) * enlarged / count - 0.5;
    int lower = static_cast<int>(std::floor(at));
    weight = at - lower;
    lower = std::clamp(lower, 0, enlarged - 1);
    const int upper = std::min(lower + 1, enlarged - 1);
    first = lower / factor;
    second = upper / factor;
}

// The picture is what a smooth reduction of the page enlarged by whole pixels shows: within
// a step of rounding at blend edges, and the exact palette colour wherever the filter meets
// one page pixel only.
TEST(ScalingTest, ScaledPictureIsTheSmoothReductionOfTheEnlargedPage) {
    const std::vector<uint8_t> page = randomPage(2);
    for (Size size : sizes) {
        PageScaling scaling;
        planScaling(scaling, size.width, size.height, argb());
        const std::vector<uint32_t> out = scaleWhole(page, scaling);
        int exact = 0;
        for (int y = 0; y < size.height; ++y) {
            int top = 0, bottom = 0;
            double down = 0;
            filterTaps(y, size.height, screenHeight, top, bottom, down);
            for (int x = 0; x < size.width; ++x) {
                int left = 0, right = 0;
                double across = 0;
                filterTaps(x, size.width, screenWidth, left, right, across);
                const uint8_t taps[4] = {page[top * screenWidth + left], page[top * screenWidth + right],
                                         page[bottom * screenWidth + left], page[bottom * screenWidth + right]};
                const double weights[4] = {(1 - across) * (1 - down), across * (1 - down), (1 - across) * down,
                                           across * down};
                const uint32_t got = out[static_cast<size_t>(y) * size.width + x];
                bool oneColour = true;
                for (int k = 1; k < 4; ++k) oneColour = oneColour && (taps[k] == taps[0] || weights[k] == 0);
                if (oneColour) {
                    ASSERT_EQ(got, argb()[taps[0]]) << size.width << "x" << size.height << " at " << x << "," << y;
                    ++exact;
                    continue;
                }
                ASSERT_EQ(got >> 24, 0xFFu);
                for (int shift : {0, 8, 16}) {
                    double expected = 0;
                    for (int k = 0; k < 4; ++k) expected += weights[k] * channel(argb()[taps[k]], shift);
                    ASSERT_LE(std::abs(channel(got, shift) - expected), 2.0)
                        << size.width << "x" << size.height << " at " << x << "," << y;
                }
            }
        }
        // Sharp: at the page's size or larger, much of the picture is plain page pixels.
        if (size.width >= screenWidth && size.height >= screenHeight) {
            EXPECT_GT(exact, size.width * size.height / 5) << size.width << "x" << size.height;
        }
    }
}

// Crisp at any size: across an edge between two page pixels the picture steps through at
// most one blended pixel, and a wide area of one colour keeps that exact colour.
TEST(ScalingTest, EdgesBlendOverOnePixelAtMost) {
    std::vector<uint8_t> page(pagePixelCount, 1);
    for (int y = 100; y < 200; ++y)
        for (int x = 200; x < 400; ++x) page[y * screenWidth + x] = 14;
    for (Size size : sizes) {
        PageScaling scaling;
        planScaling(scaling, size.width, size.height, argb());
        const std::vector<uint32_t> out = scaleWhole(page, scaling);
        const int y = size.height * 150 / 350;
        int blended = 0;
        for (int x = 0; x < size.width; ++x) {
            const uint32_t pixel = out[static_cast<size_t>(y) * size.width + x];
            if (pixel != argb()[1] && pixel != argb()[14]) ++blended;
        }
        EXPECT_LE(blended, 2) << size.width << "x" << size.height;
        const int x = size.width * 300 / 640;
        blended = 0;
        for (int row = 0; row < size.height; ++row) {
            const uint32_t pixel = out[static_cast<size_t>(row) * size.width + x];
            if (pixel != argb()[1] && pixel != argb()[14]) ++blended;
        }
        EXPECT_LE(blended, 2) << size.width << "x" << size.height;
        EXPECT_EQ(out[static_cast<size_t>(y) * size.width + x], argb()[14]);
        EXPECT_EQ(out[0], argb()[1]);
        EXPECT_EQ(out.back(), argb()[1]);
    }
}

// A frame scales only the window rows that show changed page rows; the picture is then the
// same as when every row is scaled afresh.
TEST(ScalingTest, ScalingChangedRowsOnlyGivesTheWholePicture) {
    struct Change {
        int x1, y1, x2, y2;
    };
    const Change changes[] = {{300, 150, 339, 169}, {0, 0, 639, 0}, {0, 349, 0, 349}, {639, 0, 639, 349},
                              {10, 174, 10, 174}, {0, 0, 639, 349}};
    const std::vector<uint8_t> before = randomPage(3);
    for (Size size : sizes) {
        for (const Change& change : changes) {
            PageScaling scaling;
            planScaling(scaling, size.width, size.height, argb());
            std::vector<uint32_t> shown = scaleWhole(before, scaling);
            std::vector<uint8_t> now = before;
            for (int y = change.y1; y <= change.y2; ++y)
                for (int x = change.x1; x <= change.x2; ++x) now[y * screenWidth + x] ^= 9;
            int first = 0, last = 0, top = 0, bottom = 0;
            ASSERT_TRUE(changedRows(now.data(), before.data(), screenHeight, first, last));
            if (scaledRowsOf(scaling, first, last, top, bottom)) {
                ASSERT_LE(0, top);
                ASSERT_LE(top, bottom);
                ASSERT_LT(bottom, size.height);
                scaleRows(now.data(), scaling, top, bottom, shown.data() + static_cast<size_t>(top) * size.width,
                               size.width);
            }
            EXPECT_EQ(shown, scaleWhole(now, scaling))
                << size.width << "x" << size.height << " rows " << change.y1 << ".." << change.y2;
        }
    }
}

// The tables follow the window: planned again for a new size, the picture is as if planned
// for that size alone, and rows land `pitch` pixels apart in a wider texture.
TEST(ScalingTest, PlanningAgainAndAWiderPitchGiveTheSamePicture) {
    const std::vector<uint8_t> page = randomPage(4);
    PageScaling reused;
    planScaling(reused, 1440, 1080, argb());
    scaleWhole(page, reused);
    planScaling(reused, 1000, 750, argb());
    PageScaling fresh;
    planScaling(fresh, 1000, 750, argb());
    const std::vector<uint32_t> expected = scaleWhole(page, fresh);
    EXPECT_EQ(scaleWhole(page, reused), expected);

    const int pitch = 1024;
    std::vector<uint32_t> wide(static_cast<size_t>(pitch) * 750, 0x12345678u);
    scaleRows(page.data(), reused, 0, 749, wide.data(), pitch);
    for (int y = 0; y < 750; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const uint32_t want = x < 1000 ? expected[static_cast<size_t>(y) * 1000 + x] : 0x12345678u;
            ASSERT_EQ(wide[static_cast<size_t>(y) * pitch + x], want) << x << "," << y;
        }
    }
}

struct AreaCase {
    ScaleMode mode;
    Size output;
    int x, y, width, height;
};

TEST(ScaledAreaTest, EachModePlacesThePictureAsItPromises) {
    const AreaCase cases[] = {
        {ScaleMode::sharp, {1152, 864}, 0, 0, 1152, 864},
        {ScaleMode::sharp, {1920, 1080}, 240, 0, 1440, 1080},
        {ScaleMode::sharp, {800, 800}, 0, 100, 800, 600},
        // Whole pixels: as many across as fit, down the nearest to 4:3 that fits.
        {ScaleMode::integer, {1152, 864}, 256, 257, 640, 350},
        {ScaleMode::integer, {1280, 1050}, 0, 0, 1280, 1050},
        {ScaleMode::integer, {1400, 1400}, 60, 175, 1280, 1050},
        {ScaleMode::integer, {1920, 1080}, 0, 15, 1920, 1050},
        {ScaleMode::integer, {2560, 1440}, 0, 20, 2560, 1400},
        {ScaleMode::integer, {3840, 2880}, 0, 40, 3840, 2800},
        {ScaleMode::integer, {640, 1024}, 0, 337, 640, 350},
        {ScaleMode::integer, {600, 400}, 33, 0, 533, 400},  // not one whole pixel: as sharp
        // Square pixels: the page's own shape.
        {ScaleMode::square, {640, 350}, 0, 0, 640, 350},
        {ScaleMode::square, {1152, 864}, 0, 117, 1152, 630},
        {ScaleMode::square, {1920, 1080}, 0, 15, 1920, 1050},
        {ScaleMode::square, {1280, 600}, 91, 0, 1097, 600},
    };
    for (const AreaCase& c : cases) {
        const PictureArea area = scaledArea(c.mode, c.output.width, c.output.height);
        EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << "mode " << static_cast<int>(c.mode) << " in " << c.output.width << " x " << c.output.height;
        EXPECT_EQ(area.whole, c.width == c.output.width && c.height == c.output.height);
    }
    // Whatever the output, the picture lies inside it, in the middle; whole pixels are whole.
    for (ScaleMode mode : {ScaleMode::sharp, ScaleMode::integer, ScaleMode::square}) {
        for (const Size& output : sizes) {
            const PictureArea area = scaledArea(mode, output.width, output.height);
            EXPECT_GE(area.x, 0);
            EXPECT_GE(area.y, 0);
            EXPECT_LE(std::abs(output.width - area.width - 2 * area.x), 1);
            EXPECT_LE(std::abs(output.height - area.height - 2 * area.y), 1);
            EXPECT_GT(area.width, 0);
            EXPECT_GT(area.height, 0);
            if (mode == ScaleMode::integer && output.width >= 640 && output.height >= 350) {
                EXPECT_EQ(area.width % 640, 0) << output.width << " x " << output.height;
                EXPECT_EQ(area.height % 350, 0) << output.width << " x " << output.height;
                EXPECT_GE(area.height / 350, area.width / 640) << "pixels never wider than tall";
            }
        }
    }
}

}  // namespace
}  // namespace tiltblox
