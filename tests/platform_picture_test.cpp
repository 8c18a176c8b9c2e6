// platform_picture_test.cpp - the PCX picture loader, its usability check and the two display pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// A PCX file as the loader reads it: manufacturer byte, planes at 65, line length at 66.
Bytes pcx(const Bytes& data, int lineBytes = 80, int planes = 4, uint8_t manufacturer = 0x0A) {
    // The header is 128 bytes of zeros with a few fields set, and the encoded data follows
    // straight after it. Empty data therefore gives a file of exactly 128 bytes.
    Bytes file(128 + data.size(), 0);
    file[0] = manufacturer;
    file[1] = 5;
    file[2] = 1;
    file[3] = 1;
    file[65] = static_cast<uint8_t>(planes);
    // The line length is stored low byte first. 336 becomes 0x50 and 0x01, so a reader that looked
    // at byte 66 alone would take it for 80.
    file[66] = static_cast<uint8_t>(lineBytes & 0xFF);
    file[67] = static_cast<uint8_t>(lineBytes >> 8);
    std::copy(data.begin(), data.end(), file.begin() + 128);
    return file;
}

// Run-length encodes a page the way paint programs do: row by row, plane by plane.
Bytes encodePage(const uint8_t* page) {
    Bytes data;
    for (int y = 0; y < screenHeight; ++y)
        for (int plane = 0; plane < 4; ++plane) {
            Bytes line;
            // Each byte gathers one plane's bit of eight neighbouring pixels, the leftmost in the
            // top bit. A pixel of colour 5 thus sets its bit in planes 0 and 2.
            for (int i = 0; i < 80; ++i) {
                uint8_t b = 0;
                for (int k = 0; k < 8; ++k)
                    if (page[y * screenWidth + 8 * i + k] & (1 << plane)) b |= static_cast<uint8_t>(0x80 >> k);
                line.push_back(b);
            }
            // A run stops at 63 because the count has six bits beside the two marker bits, and it
            // stops at the end of the plane line because each line is encoded by itself. A line of
            // 80 equal bytes becomes a run of 63 and one of 17, with markers 0xFF and 0xD1.
            for (size_t i = 0; i < line.size();) {
                size_t n = 1;
                while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
                // A lone byte of 0xC0 or more would be read as a marker, so it goes out as a run
                // of one. Smaller lone bytes need no marker.
                if (n > 1 || line[i] >= 0xC0) data.push_back(static_cast<uint8_t>(0xC0 | n));
                data.push_back(line[i]);
                i += n;
            }
        }
    return data;
}

Bytes repeated(const Bytes& piece, int times) {
    Bytes bytes;
    for (int i = 0; i < times; ++i) bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

// The copy is independent of the page, so it can be compared after later drawing has changed the
// pixels.
std::vector<uint8_t> pageCopy(int page) { return {pagePixels(page), pagePixels(page) + pagePixelCount}; }

// Every test gets blank pages and a temporary folder of its own, so neither pixels nor files carry
// over from one test to the next.
struct PictureTest : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        resetPages();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tiltblox-picture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test or keep resetPages from running.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        resetPages();
    }
    // The stream is flushed and closed when it goes out of scope on return, so the caller can load
    // the file from the returned path at once. Writing the same name again replaces the earlier
    // file.
    std::string write(const Bytes& bytes, const std::string& name = "PICTURE.PCX") {
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Every pixel of the text page set to one colour before loading.
    static void paintTextPage(uint8_t colour) {
        uint8_t* page = pagePixelsForWriting(textPage());
        std::fill(page, page + pagePixelCount, colour);
    }
};

// The pixels a small picture must change on a page that was all `before`.
struct Change {
    int x, y;  // top-left of a stretch of pixels in one row
    int count;
    // The final pixel value, not the bit of one plane: setting plane 0 over 0x0E is listed as
    // 0x0F.
    uint8_t colour;
};

TEST_F(PictureTest, RunsAndSingleBytesLandOnTheirPlanesAndPixels) {
    struct Case {
        const char* name;
        Bytes data;
        int lineBytes;
        uint8_t before;
        std::vector<Change> changes;
    };
    // The decoded bytes fill plane 0 to plane 3 of a row, then move to the next row, and a run may
    // cross either boundary. With two bytes a line, {0xC3, 0xFF} puts two bytes on plane 0 and the
    // third on plane 1, so the first eight pixels become 3 and the next eight 1.
    const Case cases[] = {
        {"one run sets plane 0 of 40 pixels", {0xC5, 0xFF}, 80, 0x0E, {{0, 0, 40, 0x0F}}},
        {"a zero byte clears only its plane", {0xC2, 0x00}, 80, 0x0F, {{0, 0, 16, 0x0E}}},
        {"pixels follow the bits, top bit leftmost", {0xA5}, 80, 0x00,
         {{0, 0, 1, 1}, {2, 0, 1, 1}, {5, 0, 1, 1}, {7, 0, 1, 1}}},
        {"a run crosses into the next plane", {0xC3, 0xFF}, 2, 0x00, {{0, 0, 8, 0x03}, {8, 0, 8, 0x01}}},
        {"a run crosses from plane 3 into the next row", {0xC5, 0xFF}, 1, 0x00, {{0, 0, 8, 0x0F}, {0, 1, 8, 0x01}}},
        {"single bytes walk the planes and rows", {0x01, 0x02, 0x04, 0x08, 0x10}, 1, 0x00,
         {{7, 0, 1, 1}, {6, 0, 1, 2}, {5, 0, 1, 4}, {4, 0, 1, 8}, {3, 1, 1, 1}}},
        {"a marker of run 0 writes nothing and takes its data byte", {0xC0, 0xFF, 0x01}, 80, 0x00, {{7, 0, 1, 1}}},
        {"a byte below the marker range is data", {0xBF}, 80, 0x00, {{0, 0, 1, 1}, {2, 0, 6, 1}}},
        {"a marker byte as data needs a run of one", {0xC1, 0xC3}, 80, 0x00, {{0, 0, 2, 1}, {6, 0, 2, 1}}},
        {"the file ends right after a marker", {0x80, 0xC5}, 80, 0x00, {{0, 0, 1, 1}}},
        {"the file ends inside a row", {0xC5, 0xFF, 0x01}, 3, 0x00,
         {{0, 0, 16, 0x03}, {16, 0, 7, 0x01}, {23, 0, 1, 0x03}}},
        {"bytes beyond the page width are dropped", repeated({0xC1, 0xFF}, 81 * 4 + 1), 81, 0x00,
         {{0, 0, 640, 0x0F}, {0, 1, 8, 0x01}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPages();
        paintTextPage(c.before);
        EXPECT_EQ(loadPicture(write(pcx(c.data, c.lineBytes)), 0, 0), 0);
        // The expected page starts as the background and takes just the listed changes, so a stray
        // write anywhere else shows up too.
        std::vector<uint8_t> expected(pagePixelCount, c.before);
        for (const Change& change : c.changes)
            for (int i = 0; i < change.count; ++i) expected[change.y * screenWidth + change.x + i] = change.colour;
        const std::vector<uint8_t> page = pageCopy(0);
        for (int i = 0; i < pagePixelCount; ++i)
            if (page[i] != expected[i]) {
                ADD_FAILURE() << "pixel (" << i % screenWidth << ", " << i / screenWidth << ") is "
                              << int(page[i]) << ", expected " << int(expected[i]);
                // One misplaced run can spoil thousands of pixels, so the first wrong one is
                // enough for the report.
                break;
            }
    }
}

TEST_F(PictureTest, PictureAtAnOddColumnStraddlesByteGroups) {
    // Two bytes a line give 0xFF and 0x80 on plane 0, which is nine set pixels. Starting at column
    // 3 they cover columns 3 to 11, across the page's own groups of eight.
    EXPECT_EQ(loadPicture(write(pcx({0xC1, 0xFF, 0x80}, 2)), 3, 10), 0);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(readPixel(x, 10), (x >= 3 && x <= 11) ? 1 : 0) << x;
    EXPECT_EQ(readPixel(3, 9), 0);
}

TEST_F(PictureTest, FullPictureRoundTripsIntoTheTextPageOnly) {
    // A page with every colour in stripes, blocks and single pixels.
    std::vector<uint8_t> source(pagePixelCount);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            source[y * screenWidth + x] = static_cast<uint8_t>(((x / 23) ^ (y / 7) ^ (x * y % 5 == 0 ? 9 : 0)) & 15);
    const std::string path = write(pcx(encodePage(source.data())));

    // Page 0 gets a colour of its own first, so that any write to the wrong page would change its
    // copy.
    fillBox(0, 0, 639, 349, 6);
    const std::vector<uint8_t> page0Before = pageCopy(0);
    selectTextPage(page1Start);
    uint8_t* page1 = pagePixelsForWriting(1);
    std::fill(page1, page1 + pagePixelCount, 0x0F);  // every bit must be written, not only set
    // The generation is taken after the fill above, so a higher value later can come from the load
    // alone.
    const uint64_t generation = pageGeneration(1);
    EXPECT_EQ(loadPicture(path, 0, 0), 0);
    EXPECT_TRUE(pageCopy(1) == source);
    EXPECT_TRUE(pageCopy(0) == page0Before);
    EXPECT_GT(pageGeneration(1), generation);

    showPage(page1Start);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(textPage(), 1);
    showPage(page0Start);
    selectTextPage(page0Start);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
}

TEST_F(PictureTest, FilesThatAreNotPicturesDrawNothing) {
    struct Case {
        const char* name;
        Bytes file;
        int result;
    };
    // The result tells the cases apart: -1 when the file cannot be read at all, -2 when the first
    // byte is not 0x0A or is absent, and 0 otherwise. A header cut short after a good first byte
    // still counts as a picture without data.
    const Case cases[] = {
        {"first byte 0x0B", pcx({0xC5, 0xFF}, 80, 4, 0x0B), -2},
        {"empty file", {}, -2},
        {"header only", pcx({}), 0},
        {"header cut short", Bytes{0x0A, 5, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPages();
        paintTextPage(3);
        EXPECT_EQ(loadPicture(write(c.file), 0, 0), c.result);
        EXPECT_TRUE(pageCopy(0) == std::vector<uint8_t>(pagePixelCount, 3));
    }
    EXPECT_EQ(loadPicture((folder / "MISSING.PCX").string(), 0, 0), -1);
    // Opening a folder for reading can succeed on Linux and fail at the first read, yet the answer
    // must be the same as for a missing file.
    EXPECT_EQ(loadPicture(folder.string(), 0, 0), -1);
    EXPECT_TRUE(pageCopy(0) == std::vector<uint8_t>(pagePixelCount, 3));
}

TEST_F(PictureTest, OddHeadersAndOverlongDataStayInsideThePage) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const Bytes long400Rows = repeated({0xC1, 0xFF}, 400 * 4 * 80);
    Bytes runs;
    // 5000 runs of 63 make 315000 bytes. At 320 bytes a row that is over 984 rows, far more than
    // the page holds.
    for (int i = 0; i < 5000; ++i) runs.insert(runs.end(), {0xFF, 0xAA});
    const Case cases[] = {
        {"more rows than the page", pcx(long400Rows)},
        {"line length 0", pcx(runs, 0)},
        {"line length 65535", pcx(runs, 65535)},
        {"one plane claimed", pcx(runs, 80, 1)},
        {"long runs of long lines", pcx(runs, 640)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPages();
        EXPECT_EQ(loadPicture(write(c.file), 0, 0), 0);
        // Placed here the picture runs over the right and bottom edges; the negative position
        // below takes it over the left and top edges.
        EXPECT_EQ(loadPicture(write(c.file), 600, 340), 0);
        EXPECT_EQ(loadPicture(write(c.file), -13, -5), 0);
        for (int i = 0; i < pagePixelCount; ++i) ASSERT_LT(pagePixels(0)[i], 16);
    }
    // The planes field is not read: four planes are decoded whatever it says.
    resetPages();
    ASSERT_EQ(loadPicture(write(pcx(runs, 80, 1)), 0, 0), 0);
    const std::vector<uint8_t> onePlane = pageCopy(0);
    resetPages();
    ASSERT_EQ(loadPicture(write(pcx(runs, 80, 4)), 0, 0), 0);
    EXPECT_TRUE(pageCopy(0) == onePlane);
}

TEST_F(PictureTest, GamePictureLoadsWhenBuilt) {
    const std::string path = std::string(TILTBLOX_PICTURE_DIR) + "/TILTBLOX.OV0";
    if (!fs::exists(path)) GTEST_SKIP() << "no game picture at " << path;
    ASSERT_EQ(loadPicture(path, 0, 0), 0);
    // Re-encoding what was decoded and decoding again gives the same page.
    const std::vector<uint8_t> first = pageCopy(0);
    // There is no stored page to compare with, so the decoded picture is checked against itself
    // after a trip through the encoder.
    const std::string again = write(pcx(encodePage(first.data())));
    resetPages();
    ASSERT_EQ(loadPicture(again, 0, 0), 0);
    EXPECT_TRUE(pageCopy(0) == first);
}

// Start-up takes a picture only when it is laid out like the game's own: a whole header,
// four planes, 80 bytes a plane line.
TEST_F(PictureTest, UsableOnlyWithAWholeHeaderOfFourPlanesOf80Bytes) {
    struct Case {
        const char* name;
        Bytes file;
        bool usable;
    };
    // Dropping one byte leaves 127, the longest header that is still incomplete.
    Bytes cutHeader = pcx({});
    cutHeader.pop_back();
    const Case cases[] = {
        {"header only", pcx({}), true},
        {"header and data", pcx({0xC5, 0xFF, 0x12}), true},
        {"header one byte short", cutHeader, false},
        {"empty file", {}, false},
        {"first byte 0x0B", pcx({0xC5, 0xFF}, 80, 4, 0x0B), false},
        {"three planes", pcx({}, 80, 3), false},
        {"79 bytes a line", pcx({}, 79), false},
        {"336 bytes a line", pcx({}, 80 + 256), false},
    };
    // This check is stricter than loadPicture, which returns 0 for a file of three header bytes
    // and ignores the planes field. Callers get false, not an error code, for unreadable files as
    // well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pictureUsable(write(c.file)), c.usable);
    }
    EXPECT_FALSE(pictureUsable((folder / "MISSING.PCX").string()));
    EXPECT_FALSE(pictureUsable(folder.string()));
}

TEST(Palette, StandardEgaColours) {
    // Entries are red, green, blue from the high byte down. Colour 6 breaks the pattern with half
    // the green, 0xAA5500, which makes it brown instead of dark yellow.
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(egaPalette[i], expected[i]) << i;
}

}  // namespace
}  // namespace tiltblox
