// platform_raster_test.cpp - sprites, boxes, flood fill and pixel probes on page 0.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

// Each test starts from blank pages, so pixels that were never drawn on read as colour 0.
struct RasterTest : ::testing::Test {
    void SetUp() override { resetPages(); }

    static std::vector<uint8_t> page0() { return {pagePixels(0), pagePixels(0) + pagePixelCount}; }
    // A box includes both of its corners, so equal corners give exactly one pixel.
    static void setPixel(int x, int y, int colour) { fillBox(x, y, x, y, colour); }
};

// The area a flood fill must reach, found the slow, obvious way: breadth first over
// 4-neighbours, never onto the border colour.
std::vector<uint8_t> expectedFill(const std::vector<uint8_t>& before, int x, int y, int fill, int border) {
    std::vector<uint8_t> after = before;
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) return after;
    // A start outside the page or on the border colour fills nothing, which gives floodFill the
    // same two rules to meet.
    if (before[y * screenWidth + x] == border) return after;
    std::vector<bool> seen(pagePixelCount, false);
    std::deque<std::pair<int, int>> queue{{x, y}};
    // Pixels are marked when they enter the queue, not when they leave it, so none is queued
    // twice. The marks are kept apart from the colours because pixels already in the fill colour
    // must still be walked through.
    seen[y * screenWidth + x] = true;
    while (!queue.empty()) {
        auto [px, py] = queue.front();
        queue.pop_front();
        after[py * screenWidth + px] = static_cast<uint8_t>(fill);
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nx = px + step[0];
            const int ny = py + step[1];
            if (nx < 0 || nx >= screenWidth || ny < 0 || ny >= screenHeight) continue;
            const int i = ny * screenWidth + nx;
            // The border test reads the page as it was before the fill, so pixels painted on the
            // way cannot influence the result.
            if (seen[i] || before[i] == border) continue;
            seen[i] = true;
            queue.push_back({nx, ny});
        }
    }
    return after;
}

// A bin-like cell: light grey outline around a 37 x 19 interior of one colour.
void drawCell(int x, int y, int interior) {
    // The interior spans x + 1 to x + 37 and y + 1 to y + 19, and the outline lies one pixel
    // outside it. A cell at (100, 100) has its interior from (101, 101) to (137, 119).
    fillBox(x + 1, y + 1, x + 37, y + 19, interior);
    drawBox(x, y, x + 38, y + 20, 7);
}

TEST_F(RasterTest, FloodFillCasesMatchTheReachableArea) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to a plain function pointer.
        void (*draw)();
        int x, y, fill;
    };
    const Case cases[] = {
        {"closed cell", [] { fillBox(0, 0, 639, 349, 1); drawCell(100, 100, 15); }, 120, 110, 4},
        {"cell already in the fill colour", [] { fillBox(0, 0, 639, 349, 1); drawCell(100, 100, 15); }, 120, 110, 15},
        {"seed pixel already in the fill colour, rest not",
         [] { fillBox(0, 0, 639, 349, 1); drawCell(100, 100, 4); fillBox(120, 110, 120, 110, 15); }, 120, 110, 15},
        {"cell with specks of the fill colour",
         [] {
             drawCell(50, 50, 2);
             // The specks already have the fill colour. A fill that took such pixels for finished
             // ground and stopped there could leave parts of the cell unpainted.
             for (int i = 0; i < 30; i += 3) fillBox(52 + i, 52 + (i % 17), 52 + i, 52 + (i % 17), 14);
         },
         60, 60, 14},
        {"diagonal border closes the corner",
         [] {
             fillBox(0, 0, 639, 349, 2);
             // The border runs from (0, 40) to (40, 0) with pixels that touch at their corners
             // alone. A fill that also stepped diagonally would leak through it.
             for (int i = 0; i <= 40; ++i) fillBox(i, 40 - i, i, 40 - i, 7);
         },
         3, 3, 13},
        {"diagonal ring closes a diamond",
         [] {
             // Each step sets one pixel on each of the four sides, from the tips at (300, 80) and
             // (300, 120) out to (280, 100) and (320, 100).
             for (int i = 0; i <= 20; ++i) {
                 fillBox(300 + i, 100 - 20 + i, 300 + i, 100 - 20 + i, 7);
                 fillBox(300 + i, 100 + 20 - i, 300 + i, 100 + 20 - i, 7);
                 fillBox(300 - i, 100 - 20 + i, 300 - i, 100 - 20 + i, 7);
                 fillBox(300 - i, 100 + 20 - i, 300 - i, 100 + 20 - i, 7);
             }
         },
         300, 100, 9},
        {"whole page, bounded by the edges only", [] { fillBox(200, 0, 639, 349, 5); }, 10, 10, 2},
        {"started on a border pixel", [] { drawCell(100, 100, 15); }, 100, 100, 4},
        {"started outside the surface", [] { drawCell(0, 0, 15); }, -1, 5, 4},
        {"started below the surface", [] { drawCell(0, 0, 15); }, 5, 350, 4},
        {"cell at the page corner", [] { fillBox(0, 0, 639, 349, 1); drawBox(600, 320, 700, 400, 7); }, 639, 349, 13},
        {"comb with deep teeth",
         [] {
             fillBox(0, 0, 639, 349, 15);
             // The teeth are one pixel wide with gaps of three, and they end at row 340. The gaps
             // join below that, so the fill has to run down one gap and climb up the next, which
             // leaves many branches pending.
             for (int x = 10; x < 630; x += 4) fillBox(x, 0, x, 340, 7);
         },
         11, 5, 4},
        {"spiral", [] {
             fillBox(0, 0, 639, 349, 15);
             int l = 20, t = 20, r = 619, b = 329;
             // Every turn moves the walls in by 8. The first top line lies at y = 20 but the left
             // wall at x = 24 begins at y = 24, so rows 21 to 23 stay open and let the fill in
             // from outside.
             while (r - l > 8 && b - t > 8) {
                 fillBox(l, t, r, t, 7);
                 fillBox(r, t, r, b, 7);
                 fillBox(l + 4, b, r, b, 7);
                 fillBox(l + 4, t + 4, l + 4, b, 7);
                 l += 8; t += 8; r -= 8; b -= 8;
                 fillBox(l - 4, t - 4, r, t - 4, 7);
             }
         }, 2, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPages();
        c.draw();
        // The copy must come before floodFill, which changes the page in place.
        const std::vector<uint8_t> before = page0();
        const std::vector<uint8_t> expected = expectedFill(before, c.x, c.y, c.fill, 7);
        floodFill(c.x, c.y, c.fill, 7);
        const std::vector<uint8_t> after = page0();
        int wrong = 0;
        int firstWrong = -1;
        // The count goes up for each wrong pixel, and the index is kept when the count was still
        // zero, so the message names the first one.
        for (int i = 0; i < pagePixelCount; ++i)
            if (after[i] != expected[i] && wrong++ == 0) firstWrong = i;
        EXPECT_EQ(wrong, 0) << "first wrong pixel at (" << firstWrong % screenWidth << ", "
                            << firstWrong / screenWidth << ")";
    }
}

TEST_F(RasterTest, FloodFillOnScatteredBordersMatchesTheReachableArea) {
    // The fixed seed gives the same four pages on every run, so a failure can be repeated.
    // Unsigned arithmetic wraps without undefined behaviour.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper half is used.
        return state >> 16;
    };
    for (int density : {20, 40, 45, 55}) {
        SCOPED_TRACE(density);
        resetPages();
        uint8_t* page = pagePixelsForWriting(0);
        // About density percent of the pixels become border 7, and the rest take colours 0 to 3.
        // Colour 3 is also the fill colour, so filled-looking pixels are scattered through the
        // area.
        for (int i = 0; i < pagePixelCount; ++i)
            page[i] = static_cast<uint8_t>(next() % 100 < static_cast<uint32_t>(density) ? 7 : next() % 4);
        // The starting pixel must not be border, or the fill would do nothing and the case would
        // prove little.
        page[175 * screenWidth + 320] = 1;
        const std::vector<uint8_t> before = page0();
        const std::vector<uint8_t> expected = expectedFill(before, 320, 175, 3, 7);
        floodFill(320, 175, 3, 7);
        EXPECT_TRUE(page0() == expected);
    }
}

TEST_F(RasterTest, FloodFillUsesTheGivenBorderColour) {
    // The page is in 7, the border colour of the other fill tests, so a fill that ignored its last
    // argument would stop on its first pixel.
    fillBox(0, 0, 639, 349, 7);
    drawBox(10, 10, 30, 30, 4);
    floodFill(20, 20, 2, 4);
    EXPECT_EQ(readPixel(20, 20), 2);
    EXPECT_EQ(readPixel(11, 29), 2);
    EXPECT_EQ(readPixel(10, 10), 4);
    EXPECT_EQ(readPixel(31, 20), 7);
}

TEST_F(RasterTest, SpriteRoundTripReplacesEveryPixelIncludingBlack) {
    // A small multi-coloured picture with black in it.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) setPixel(40 + x, 60 + y, (x * 3 + y * 5) % 16);
    SpriteBuffer a = newSpriteBuffer(1001);
    SpriteBuffer b = newSpriteBuffer(1001);
    SpriteBuffer c = newSpriteBuffer(1001);
    captureSprite(40, 60, 60, 72, a);
    captureSprite(60, 72, 40, 60, b);  // bottom-right first
    captureSprite(40, 72, 60, 60, c);  // mixed corners
    ASSERT_EQ(a.width, 21);
    ASSERT_EQ(a.height, 13);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.pixels, c.pixels);
    EXPECT_EQ(b.width, 21);
    EXPECT_EQ(c.height, 13);

    // The background is 12, so the sprite's black pixels, such as its top-left one, show whether
    // colour 0 is copied or treated as transparent.
    fillBox(300, 200, 340, 230, 12);
    const uint64_t generation = pageGeneration(0);
    drawSprite(305, 205, a);
    EXPECT_GT(pageGeneration(0), generation);
    for (int y = 200; y <= 230; ++y)
        for (int x = 300; x <= 340; ++x) {
            // The sprite is 21 by 13 pixels, so it covers x 305 to 325 and y 205 to 217; the frame
            // around it must keep its colour.
            const bool inSprite = x >= 305 && x < 326 && y >= 205 && y < 218;
            const int expected = inSprite ? ((x - 305) * 3 + (y - 205) * 5) % 16 : 12;
            ASSERT_EQ(readPixel(x, y), expected) << x << "," << y;
        }
}

// A word is two bytes, and a sprite needs 4 bytes plus four planes of rows rounded up to whole
// bytes. 2201 words hold 4402 bytes, so 160 x 54 fits with 4324 and 160 x 55 does not with 4404.
TEST_F(RasterTest, CaptureFitsByTheByteCountOfFourPlanes) {
    struct Case {
        int words, width, height;
        bool fits;
    };
    const Case cases[] = {
        {2201, 149, 39, true},   // 4 + 4 * 19 * 39 = 2968 bytes
        {2201, 160, 27, true},   // 4 + 4 * 20 * 27 = 2164
        {2201, 160, 54, true},   // 4324
        {2201, 160, 55, false},  // 4404 > 4402
        {201, 16, 49, true},     // 4 + 392 = 396 <= 402
        {201, 16, 50, false},    // 404 > 402
        {201, 9, 50, false},     // 9 pixels still take two bytes a plane row
        {201, 8, 99, true},      // 400
        {201, 8, 100, false},    // 404
        {1001, 40, 99, true},    // 4 + 4 * 5 * 99 = 1984 <= 2002
        {1001, 40, 100, false},  // 2004
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words, " << c.width << "x" << c.height);
        EXPECT_EQ(spriteFits(c.words, c.width, c.height), c.fits);
        SpriteBuffer buffer = newSpriteBuffer(c.words);
        // The capture has to reach the same verdict as spriteFits, and a refused one leaves width
        // and height at 0.
        captureSprite(0, 0, c.width - 1, c.height - 1, buffer);
        EXPECT_EQ(buffer.width, c.fits ? c.width : 0);
        EXPECT_EQ(buffer.height, c.fits ? c.height : 0);
    }
}

TEST_F(RasterTest, OversizedCaptureLeavesAnEmptySpriteThatDrawsNothing) {
    fillBox(0, 0, 100, 100, 4);
    SpriteBuffer buffer = newSpriteBuffer(201);
    // The first capture needs 84 of the 402 bytes and succeeds. Without it the test could not show
    // that the refused capture clears the old sprite, which would otherwise still be drawn.
    captureSprite(0, 0, 9, 9, buffer);
    ASSERT_EQ(buffer.width, 10);
    captureSprite(0, 0, 100, 100, buffer);
    EXPECT_EQ(buffer.width, 0);
    EXPECT_EQ(buffer.height, 0);
    const std::vector<uint8_t> before = page0();
    drawSprite(200, 200, buffer);
    EXPECT_TRUE(page0() == before);
}

TEST_F(RasterTest, SpriteDrawnOverTheEdgeIsClipped) {
    fillBox(0, 0, 19, 19, 5);
    SpriteBuffer buffer = newSpriteBuffer(1001);
    captureSprite(0, 0, 19, 19, buffer);
    // Of the 20 x 20 sprite, 10 columns and 10 rows remain on the page here. At -10 in the next
    // call its columns 10 to 19 land on x 0 to 9, so x = 10 stays blank.
    drawSprite(630, 340, buffer);
    drawSprite(-10, 345, buffer);
    EXPECT_EQ(readPixel(639, 349), 5);
    EXPECT_EQ(readPixel(630, 340), 5);
    EXPECT_EQ(readPixel(629, 340), 0);
    EXPECT_EQ(readPixel(0, 349), 5);
    EXPECT_EQ(readPixel(9, 349), 5);
    EXPECT_EQ(readPixel(10, 349), 0);
}

// Colour 0 is a real answer, so -1 is what tells a caller that the point lies off the page.
TEST_F(RasterTest, ReadPixelAnswersMinusOneOutside) {
    fillBox(639, 349, 639, 349, 13);
    fillBox(0, 0, 0, 0, 9);
    const struct {
        int x, y, colour;
    } cases[] = {
        {640, 10, -1}, {10, -1, -1}, {-1, 0, -1}, {0, 350, -1}, {-32768, 32767, -1},
        {639, 349, 13}, {0, 0, 9}, {638, 349, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(readPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(RasterTest, BoxesIncludeBothCornersInEitherOrder) {
    const struct {
        int x1, y1, x2, y2;
    } corners[] = {{10, 78, 160, 98}, {160, 98, 10, 78}, {10, 98, 160, 78}};
    for (const auto& c : corners) {
        resetPages();
        fillBox(c.x1, c.y1, c.x2, c.y2, 1);
        int blue = 0;
        for (int i = 0; i < pagePixelCount; ++i) blue += pagePixels(0)[i] == 1;
        // Both ends count: 10 to 160 is 151 columns and 78 to 98 is 21 rows.
        EXPECT_EQ(blue, 151 * 21);
        EXPECT_EQ(readPixel(10, 78), 1);
        EXPECT_EQ(readPixel(160, 98), 1);
        EXPECT_EQ(readPixel(9, 78), 0);
        EXPECT_EQ(readPixel(161, 98), 0);
        EXPECT_EQ(readPixel(10, 99), 0);

        resetPages();
        fillBox(0, 0, 639, 349, 3);
        drawBox(c.x1, c.y1, c.x2, c.y2, 7);
        int grey = 0;
        for (int i = 0; i < pagePixelCount; ++i) grey += pagePixels(0)[i] == 7;
        // The two horizontal edges have 151 pixels each and include the corners, so each side adds
        // just the 19 rows between them.
        EXPECT_EQ(grey, 2 * 151 + 2 * 19);
        EXPECT_EQ(readPixel(10, 78), 7);
        EXPECT_EQ(readPixel(160, 78), 7);
        EXPECT_EQ(readPixel(10, 98), 7);
        EXPECT_EQ(readPixel(160, 98), 7);
        EXPECT_EQ(readPixel(11, 79), 3);
    }
}

TEST_F(RasterTest, RasterWorksOnPageZeroWhateverTheTextPage) {
    selectTextPage(page1Start);
    const uint64_t generation1 = pageGeneration(1);
    // Both generations are read after the text page is selected, so the checks at the end see the
    // effect of the drawing calls alone.
    const uint64_t generation0 = pageGeneration(0);
    fillBox(0, 0, 50, 50, 6);
    drawBox(60, 60, 70, 70, 7);
    floodFill(65, 65, 4, 7);
    EXPECT_EQ(pagePixels(0)[65 * screenWidth + 65], 4);
    EXPECT_EQ(pagePixels(0)[0], 6);
    EXPECT_EQ(pagePixels(1)[0], 0);
    EXPECT_EQ(pagePixels(1)[65 * screenWidth + 65], 0);
    EXPECT_EQ(pageGeneration(1), generation1);
    EXPECT_GT(pageGeneration(0), generation0);
}

}  // namespace
}  // namespace tiltblox
