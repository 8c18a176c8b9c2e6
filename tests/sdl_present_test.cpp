// sdl_present_test.cpp - page indexes into window pixels, and the search for changed rows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/sdl/present.h"

namespace tiltblox {
namespace {

// Checks the two steps that bring a page of colour indexes to the window: finding the span of rows
// that differ from the previous page, and turning rows into ARGB pixels through a palette. Both
// work on plain arrays, so no window is needed.
TEST(SdlPresentTest, ChangedRowsSpanTheFirstToTheLastDifference) {
    std::vector<uint8_t> before(pagePixelCount, 1), now(pagePixelCount, 1);
    int first = -1, last = -1;
    EXPECT_FALSE(sdl::changedRows(now.data(), before.data(), screenHeight, first, last));

    // Two separate rows change, and the result is one span from 5 to 200 that includes the
    // unchanged rows between.
    now[5 * screenWidth + 639] = 2;
    now[200 * screenWidth] = 3;
    ASSERT_TRUE(sdl::changedRows(now.data(), before.data(), screenHeight, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 200);

    now = before;
    now[pagePixelCount - 1] = 15;
    ASSERT_TRUE(sdl::changedRows(now.data(), before.data(), screenHeight, first, last));
    EXPECT_EQ(first, screenHeight - 1);
    EXPECT_EQ(last, screenHeight - 1);
}

TEST(SdlPresentTest, RowsConvertToThePaletteAndNothingElseIsTouched) {
    uint32_t palette[16];
    sdl::argbPalette(egaPalette, palette);
    EXPECT_EQ(palette[0], 0xFF000000u);
    EXPECT_EQ(palette[9], 0xFF5555FFu);
    EXPECT_EQ(palette[14], 0xFFFFFF55u);

    std::vector<uint8_t> page(pagePixelCount);
    for (int i = 0; i < pagePixelCount; ++i) page[i] = static_cast<uint8_t>(i % 16);
    std::vector<uint32_t> pixels(pagePixelCount, 0x12345678u);
    // Both row numbers are inclusive: rows 10, 11 and 12 are converted, and the filler value must
    // survive in the others.
    sdl::convertRows(page.data(), palette, pixels.data(), 10, 12);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const int i = y * screenWidth + x;
            const uint32_t expected = (y >= 10 && y <= 12) ? palette[page[i]] : 0x12345678u;
            ASSERT_EQ(pixels[i], expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tiltblox
