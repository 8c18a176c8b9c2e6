// platform_text_test.cpp - the 8 x 14 font, text placement and frame boxes on the text page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

struct TextTest : ::testing::Test {
    void SetUp() override {
        resetPages();
        selectFont8x14();
    }
    void TearDown() override { resetPages(); }

    static void paint(int page, uint8_t colour) {
        uint8_t* pixels = pagePixelsForWriting(page);
        std::fill(pixels, pixels + pagePixelCount, colour);
    }
    static int pixel(int page, int x, int y) { return pagePixels(page)[y * screenWidth + x]; }
    static bool glyphBit(uint8_t character, int row, int column) {
        return (font8x14[character][row] >> (7 - column)) & 1;
    }

    // Checks that `text` sits at (x, y) on `page` in its two colours and that the pixels
    // around it still hold `around`.
    static void expectText(int page, const std::string& text, int x, int y, int fg, int bg, int around) {
        const int right = x + 8 * static_cast<int>(text.size()) - 1;
        for (int py = y - 1; py <= y + 14; ++py)
            for (int px = x - 1; px <= right + 1; ++px) {
                if (px < 0 || px >= screenWidth || py < 0 || py >= screenHeight) continue;
                int expected = around;
                if (px >= x && px <= right && py >= y && py < y + 14) {
                    const auto c = static_cast<uint8_t>(text[(px - x) / 8]);
                    expected = glyphBit(c, py - y, (px - x) % 8) ? fg : bg;
                }
                ASSERT_EQ(pixel(page, px, py), expected) << "at (" << px << ", " << py << ")";
            }
    }
};

TEST_F(TextTest, FontHasTheCodePageGlyphs) {
    auto ink = [](int code) {
        int n = 0;
        for (int r = 0; r < 14; ++r) n += __builtin_popcount(font8x14[code][r]);
        return n;
    };
    EXPECT_EQ(ink(0), 0);
    EXPECT_EQ(ink(' '), 0);
    // Every printable character has a glyph of its own.
    std::set<std::vector<uint8_t>> shapes;
    for (int code = 33; code <= 126; ++code) {
        EXPECT_GT(ink(code), 3) << char(code);
        shapes.insert(std::vector<uint8_t>(font8x14[code], font8x14[code] + 14));
    }
    EXPECT_EQ(shapes.size(), 126u - 33u + 1u);
    // Glyphs sit inside the cell with the top row free, as on the PC.
    EXPECT_NE(font8x14['A'][4], 0);
    EXPECT_EQ(font8x14['A'][0], 0);
    // The PC's own characters are where code page 437 has them.
    EXPECT_EQ(ink(0xDB), 8 * 14);                             // full block
    EXPECT_NEAR(ink(0xB0), 8 * 14 / 4, 8);                    // light shade
    EXPECT_NEAR(ink(0xB2), 8 * 14 * 3 / 4, 8);                // dark shade
    EXPECT_NE(std::vector<uint8_t>(font8x14[0x82], font8x14[0x82] + 14),
              std::vector<uint8_t>(font8x14['e'], font8x14['e'] + 14));  // e acute, not e
    EXPECT_GT(ink(0x82), ink('e'));
    EXPECT_GT(ink(0xC4), 0);  // box drawing: horizontal line
    EXPECT_EQ(font8x14[0xC4][0], 0);
    EXPECT_GT(ink(0x01), 10);  // the smiling face
}

TEST_F(TextTest, TextGoesToItsCellsInBothColours) {
    struct Case {
        std::string text;
        int x, y;  // pixel position, or text cell when cell is set
        bool cell;
        int fg, bg;
    };
    const Case cases[] = {
        {"NEXT", 1, 1, true, 15, 1},
        {" QUIT TILTBLOX ?", 379, 190, false, 4, 14},
        {"Ab9", 80, 25, true, 0, 7},     // bottom-right corner of the page
        {"  ", 10, 5, true, 2, 2},        // blanks in one colour erase their cells
        {"\x01\xDB\xB0", 3, 336, false, 13, 0},
        {"x", 632, 0, false, 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetPages();
        paint(0, 6);
        const int x = c.cell ? (c.x - 1) * 8 : c.x;
        const int y = c.cell ? (c.y - 1) * 14 : c.y;
        if (c.cell)
            drawTextCell(c.text, c.y, c.x, c.fg, c.bg);
        else
            drawTextAt(c.text, c.x, c.y, c.fg, c.bg);
        expectText(0, c.text, x, y, c.fg, c.bg, 6);
        int changed = 0;
        for (int i = 0; i < pagePixelCount; ++i) changed += pagePixels(0)[i] != 6;
        EXPECT_LE(changed, 8 * 14 * static_cast<int>(c.text.size()));
    }
}

TEST_F(TextTest, OddColumnTextKeepsItsWidth) {
    paint(0, 3);
    drawTextAt(" QUIT TILTBLOX ?", 379, 190, 4, 14);
    for (int y = 190; y < 204; ++y) {
        EXPECT_EQ(pixel(0, 378, y), 3);
        EXPECT_EQ(pixel(0, 507, y), 3);
        for (int x = 379; x <= 506; ++x) ASSERT_TRUE(pixel(0, x, y) == 4 || pixel(0, x, y) == 14);
    }
    // The blank at the start is all background; the Q has ink.
    for (int y = 190; y < 204; ++y)
        for (int x = 379; x < 387; ++x) ASSERT_EQ(pixel(0, x, y), 14);
    int ink = 0;
    for (int y = 190; y < 204; ++y)
        for (int x = 387; x < 395; ++x) ink += pixel(0, x, y) == 4;
    EXPECT_GT(ink, 10);
}

TEST_F(TextTest, TextAndFramesFollowTheTextPage) {
    selectTextPage(page1Start);
    const uint64_t generation0 = pageGeneration(0);
    const uint64_t generation1 = pageGeneration(1);
    drawTextCell("SCORE", 3, 5, 14, 1);
    drawFrameBox(100, 100, 120, 120, 1, 4, 1, 1);
    SpriteBuffer sprite = newSpriteBuffer(201);
    captureSprite(0, 0, 7, 7, sprite);
    fillBox(0, 0, 7, 7, 9);
    drawSprite(20, 20, sprite);
    EXPECT_GT(pageGeneration(0), generation0);  // the raster part went to page 0
    EXPECT_GT(pageGeneration(1), generation1);
    expectText(1, "SCORE", 32, 28, 14, 1, 0);
    EXPECT_EQ(pixel(1, 110, 110), 4);
    EXPECT_EQ(pixel(0, 110, 110), 0);
    EXPECT_EQ(pixel(0, 33, 30), 0);
    EXPECT_EQ(pixel(0, 20, 20), 0);
    EXPECT_EQ(pixel(0, 0, 0), 9);
    EXPECT_EQ(pixel(1, 0, 0), 0);

    selectTextPage(page0Start);
    drawTextCell("SCORE", 3, 5, 14, 1);
    expectText(0, "SCORE", 32, 28, 14, 1, 0);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    paint(0, 5);
    drawTextAt("", 100, 100, 15, 1);
    drawTextCell("", 1, 1, 15, 1);
    for (int i = 0; i < pagePixelCount; ++i) ASSERT_EQ(pagePixels(0)[i], 5);
}

TEST_F(TextTest, FrameBoxCoversExactlyItsExtent) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2, frame, fill, h, w;
        // what each pixel becomes: inside the rectangle, in the top/bottom bands, in the side bands
        int inside, bands, sides;
    };
    const Case cases[] = {
        {"the game's blue box", 300, 169, 590, 315, 1, 1, 1, 1, 1, 1, 1},
        {"frame and fill apart", 10, 10, 40, 30, 4, 2, 1, 1, 2, 4, 4},
        {"fill left alone", 10, 10, 40, 30, 4, -1, 1, 1, 14, 4, 4},
        {"side bands only", 10, 10, 40, 30, 5, -1, 0, 2, 14, 14, 5},
        {"top and bottom only", 10, 10, 40, 30, 5, 3, 3, 0, 3, 5, 14},
        {"thick frame", 50, 60, 52, 61, 9, 0, 4, 5, 0, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPages();
        paint(0, 14);
        drawFrameBox(c.x1, c.y1, c.x2, c.y2, c.frame, c.fill, c.h, c.w);
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                int expected = 14;
                const bool inColumns = x >= c.x1 && x <= c.x2;
                const bool inRows = y >= c.y1 && y <= c.y2;
                if (inColumns && inRows)
                    expected = c.inside;
                else if (inRows && ((x >= c.x1 - c.w && x < c.x1) || (x > c.x2 && x <= c.x2 + c.w)))
                    expected = c.sides;
                else if (x >= c.x1 - c.w && x <= c.x2 + c.w &&
                         ((y >= c.y1 - c.h && y < c.y1) || (y > c.y2 && y <= c.y2 + c.h)))
                    expected = c.bands;
                ASSERT_EQ(pixel(0, x, y), expected) << "at (" << x << ", " << y << ")";
            }
    }
}

}  // namespace
}  // namespace tiltblox
