// picture_contract_test.cpp - the generated pictures against what the game reads from them:
// closed cells round every paint and probe point, the sprite sheet in its rectangles, blue
// wherever the game writes, and PCX files the loader reads back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

// Loads the generated pictures through loadPicture and checks, pixel by pixel, that they fit the
// coordinates the game works with. The GamePicture fixture fills the geometry tables, loads the
// game picture into page 0 and keeps both a copy of that page and the cell images captured from
// its top row of bins. Tests that flood-fill put a saved page back before the next fill, so one
// result cannot colour the next. The title picture is tested on page 1. The last tests work on
// file bytes, setting a separate strict decoder against the loader and a fresh generator run
// against the stored files.
constexpr int grey = 7;
constexpr int marker = 12;  // a colour no empty field shows inside a cell

std::string picturePath(const char* name) { return std::string(TILTBLOX_PICTURE_DIR) + "/" + name; }

// A file that cannot be opened yields an empty vector instead of an error, so a caller that
// indexes the result has to check its size first.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Both corners belong to the rectangle, so its width is x2 - x1 + 1: {20, 151, 52, 204} is 33
// pixels wide and 54 high.
struct Rect {
    int x1, y1, x2, y2;
};

bool inside(const Rect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// Every point the game paints or probes, grouped by the region it must lie in.
struct FieldPoint {
    std::string name;
    int x, y;
    // Points with the same number must be reached by one fill, and points with different numbers
    // must not be.
    int region;
};

// Builds the list from the geometry tables, so these must be filled before the call. Region
// numbers run on across the loops: the lanes take 10 * (8 + 4) = 120 of them, 0 to 119, the bins
// 120 to 219 and the side faces 220 to 229.
std::vector<FieldPoint> fieldPoints() {
    std::vector<FieldPoint> points;
    int region = 0;
    for (int lane = 1; lane <= 10; lane++) {
        for (int row = 1; row <= 8; row++) {
            points.push_back({"ramp lane " + std::to_string(lane) + " row " + std::to_string(row),
                              tables.rampX[lane][row], tables.rampY[lane][row], region++});
        }
        for (int cell = 1; cell <= 4; cell++) {
            points.push_back({"chute lane " + std::to_string(lane) + " cell " + std::to_string(cell),
                              tables.chuteX[lane][cell], tables.chuteY[lane][cell], region++});
        }
    }
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 10; j++) {
            const std::string name = "bin " + std::to_string(i) + "," + std::to_string(j);
            points.push_back({name, tables.binX[i] + 5, tables.binY[j] + 5, region});
            // With rows 19 pixels apart, 21 below the top of the cell above is 2 below the top
            // line of this one. It shares the region of the cell's own point, because both must
            // lie in the same closed area. Row 1 has no cell above it.
            if (j > 1) points.push_back({name + " probed from above", tables.binX[i] + 5, tables.binY[j - 1] + 21, region});
            region++;
        }
    }
    for (int row = 1; row <= 10; row++) {
        const std::string name = "side face row " + std::to_string(row);
        points.push_back({name, 242, tables.sideFaceY[row], region});
        // The extra points keep the row's region number, so the fill started at x 242 must also
        // reach the edge at x 252 and, in row 10, the foot at y 321.
        points.push_back({name + " at its edge", 252, tables.binY[row] - 6, region});
        if (row == 10) points.push_back({name + " at its foot", 242, 321, region});
        region++;
    }
    return points;
}

// Copies page 0 whichever page is selected, one byte for each pixel.
std::vector<uint8_t> pageCopy() { return {pagePixels(0), pagePixels(0) + pagePixelCount}; }

// Copies as many bytes as the vector holds, so it expects a full page as returned by pageCopy().
void restorePage(const std::vector<uint8_t>& pixels) {
    std::memcpy(pagePixelsForWriting(0), pixels.data(), pixels.size());
}

// Compares page 0 with an earlier full copy. A pixel repainted in the colour it already had does
// not count, which is why the fills use a colour that differs from the cell's content.
int changedPixels(const std::vector<uint8_t>& before) {
    const uint8_t* now = pagePixels(0);
    int count = 0;
    for (int i = 0; i < pagePixelCount; i++) count += now[i] != before[static_cast<size_t>(i)];
    return count;
}

// The picture in page 0, with the geometry tables of the game filled.
class GamePicture : public ::testing::Test {
protected:
    // The order matters: the reset comes first, the mode and page are set before the picture is
    // loaded, and the tables are filled before the captures read their corners. If the load fails,
    // the fatal assertion ends the set-up and the test body does not run.
    void SetUp() override {
        headless::reset();
        enterGraphicsMode();
        selectTextPage(page0Start);
        computeBinX();
        computeBinY();
        fillGeometryTables();
        ASSERT_EQ(loadPicture(picturePath(gamePictureFile), 0, 0), 0);
        // Taken before any test draws, so it is the picture exactly as loaded.
        picture = pageCopy();
        for (int k = 1; k <= 8; k++) {
            cellImages[k] = newSpriteBuffer(201);
            // Each capture stops one pixel short of the next bin, so an image carries its own top
            // and left lines but not the lines that close it on the right and at the foot. Those
            // come from the neighbouring cells.
            captureSprite(tables.binX[k], tables.binY[1], tables.binX[k + 1] - 1, tables.binY[2] - 1, cellImages[k]);
        }
    }

    // The bins as play begins: the top row of the sheet covered by empty cells.
    void emptyTopRow() {
        // Image 6 is the empty cell. Bins 9 and 10 of this row hold no sheet image and need no
        // covering.
        for (int k = 1; k <= 8; k++) drawSprite(tables.binX[k], tables.binY[1], cellImages[6]);
    }

    std::vector<uint8_t> picture;
    // Numbered from 1 like the bins they are captured from, so slot 0 takes no image.
    std::array<SpriteBuffer, 9> cellImages;
};

// Fills one region at a time on a fresh copy of the field and then looks at the points of all
// regions. This catches a gap in a cell's border as well as a line that cuts a cell in two and
// parts its points.
TEST_F(GamePicture, EveryCellIsClosedWhiteAndHoldsItsOwnPointsOnly) {
    emptyTopRow();
    const std::vector<uint8_t> field = pageCopy();
    const std::vector<FieldPoint> points = fieldPoints();
    // The map holds pointers into the vector, which must therefore stay unchanged while the map is
    // in use.
    std::map<int, std::vector<const FieldPoint*>> regions;
    for (const FieldPoint& point : points) regions[point.region].push_back(&point);

    for (const auto& [region, members] : regions) {
        SCOPED_TRACE(members.front()->name);
        restorePage(field);
        // White has to be checked before the fill, which repaints these points with the marker.
        for (const FieldPoint* point : members) EXPECT_EQ(readPixel(point->x, point->y), 15) << point->name;
        floodFill(members.front()->x, members.front()->y, marker, grey);
        const int changed = changedPixels(field);
        // The bounds are wide because the regions differ in shape. A bin has 36 * 18 = 648 white
        // pixels inside its lines, well between 20 and 1000, while a fill that stops at once or
        // escapes into the field falls outside them.
        EXPECT_GT(changed, 20);
        EXPECT_LT(changed, 1000) << "the fill leaks out of the cell";
        for (const FieldPoint& other : points) {
            const bool reached = readPixel(other.x, other.y) == marker;
            // Tests both directions: a point of this region that was missed fails, and so does a
            // point of another region that was reached.
            EXPECT_EQ(reached, other.region == region) << other.name;
        }
    }
}

TEST_F(GamePicture, TheBinsBelowTheSheetAreEmptyCellsClosedOnTheRightAndAtTheFoot) {
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 10; j++) {
            if (j == 1 && i <= 8) continue;  // the sheet
            SCOPED_TRACE("bin " + std::to_string(i) + "," + std::to_string(j));
            bool same = true;
            for (int y = 0; y < 19; y++) {
                for (int x = 0; x < 37; x++) {
                    // The image is stored row by row, 37 pixels to a row, so pixel (5, 2) is at 2
                    // * 37 + 5 = 79.
                    same = same && readPixel(tables.binX[i] + x, tables.binY[j] + y) ==
                                       cellImages[6].pixels[static_cast<size_t>(y * 37 + x)];
                }
            }
            EXPECT_TRUE(same);
        }
    }
    // Cells bring only their top and left lines. Column 10 and row 10 have no neighbour to close
    // them, so the picture itself must draw the lines at binX[11] and binY[11].
    for (int y = tables.binY[1]; y <= tables.binY[11]; y++) EXPECT_EQ(readPixel(tables.binX[11], y), grey) << y;
    for (int x = tables.binX[1]; x <= tables.binX[11]; x++) EXPECT_EQ(readPixel(x, tables.binY[11]), grey) << x;
}

struct CellImageCase {
    int index;
    const char* what;
    int atProbe;      // colour at (5, 5); -1: not probed by the game
    bool whiteAbove;  // whether (5, 2), where the cell above looks down, is white
};

// The index is the bin of the top row the image was captured from. For the continue marker atProbe
// is -1, so its whiteAbove value is not compared.
const CellImageCase cellImageCases[] = {
    {1, "red block", 4, false},        {2, "light blue block", 9, false}, {3, "green block", 2, false},
    {4, "magenta block", 13, false},   {5, "yellow block", 14, false},    {6, "empty cell", 15, true},
    {7, "obstacle", 7, false},         {8, "continue marker", -1, false},
};

TEST_F(GamePicture, CellImagesShowTheirContentWhereTheGameProbes) {
    for (const CellImageCase& c : cellImageCases) {
        SCOPED_TRACE(c.what);
        const SpriteBuffer& image = cellImages[static_cast<size_t>(c.index)];
        // The size is asserted before any pixel is read, because the lookup below counts on rows
        // of 37.
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 19);
        auto at = [&image](int x, int y) { return image.pixels[static_cast<size_t>(y * 37 + x)]; };
        if (c.atProbe >= 0) {
            // The offsets match fieldPoints(): (5, 5) is the bin's own point and (5, 2) the one
            // probed from the cell above.
            EXPECT_EQ(at(5, 5), c.atProbe);
            EXPECT_EQ(at(5, 2) == 15, c.whiteAbove);
        }
        // A drawn image overwrites the lines of the cell it lands on, so it must bring the grey
        // top and left lines with it or the cell would open.
        for (int x = 0; x < 37; x++) EXPECT_EQ(at(x, 0), grey) << "top line, x " << x;
        for (int y = 0; y < 19; y++) EXPECT_EQ(at(0, y), grey) << "left line, y " << y;
    }
    // The empty cell is white all over inside; the marker is more than an empty cell.
    int whiteInside = 0, markerDifferent = 0;
    // Row 0 and column 0 are the grey lines, so counting starts at 1 and covers 36 * 18 = 648
    // pixels.
    for (int y = 1; y < 19; y++) {
        for (int x = 1; x < 37; x++) {
            const size_t at = static_cast<size_t>(y * 37 + x);
            whiteInside += cellImages[6].pixels[at] == 15;
            markerDifferent += cellImages[8].pixels[at] != cellImages[6].pixels[at];
        }
    }
    EXPECT_EQ(whiteInside, 36 * 18);
    EXPECT_GT(markerDifferent, 40);
}

TEST_F(GamePicture, CellImagesKeepEveryCellClosedWhereverTheyAreDrawn) {
    // Image 7 is left out because it is grey at the probe point, and grey is the border colour of
    // the fill.
    for (int k : {1, 2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE("cell image " + std::to_string(k));
        restorePage(picture);
        for (int i = 1; i <= 10; i++) {
            // Covers all 100 bins, so every cell is tested with the same image in the cells around
            // it.
            for (int j = 1; j <= 10; j++) drawSprite(tables.binX[i], tables.binY[j], cellImages[static_cast<size_t>(k)]);
        }
        const std::vector<uint8_t> covered = pageCopy();
        for (int i = 1; i <= 10; i++) {
            for (int j = 1; j <= 10; j++) {
                restorePage(covered);
                const int x = tables.binX[i] + 5, y = tables.binY[j] + 5;
                const int before = readPixel(x, y);
                // When the start pixel already has the marker colour, a marker fill would leave no
                // visible change and a leak could pass unseen, so colour 10 is used there.
                const int fill = before == marker ? 10 : marker;
                floodFill(x, y, fill, grey);
                // The area within the lines, offsets 1 to 36 across and 1 to 18 down. Offsets 37
                // and 19 are already the lines of the next cells.
                const Rect cell = {tables.binX[i] + 1, tables.binY[j] + 1, tables.binX[i] + 36, tables.binY[j] + 18};
                const uint8_t* now = pagePixels(0);
                int outside = 0;
                for (int p = 0; p < pagePixelCount; p++) {
                    // Turns the page index back into a point: with rows of 640 pixels, p = 1290 is
                    // x 10, y 2.
                    if (now[p] != covered[static_cast<size_t>(p)] && !inside(cell, p % screenWidth, p / screenWidth)) outside++;
                }
                EXPECT_EQ(outside, 0) << "the fill leaks out of bin " << i << "," << j;
            }
        }
        // The side face beside column 1 stays closed too.
        for (int row = 1; row <= 10; row++) {
            restorePage(covered);
            floodFill(242, tables.sideFaceY[row], marker, grey);
            EXPECT_LT(changedPixels(covered), 1000) << "side face row " << row;
        }
    }
}

// The sprite sheet: each image alone in a window of plain blue, in its capture rectangle.
struct SheetCase {
    const char* what;
    Rect capture;
    Rect window;       // blue apart from the image
    bool fillsCapture;  // the image reaches every edge of its rectangle
};

// Each window contains its capture rectangle and leaves some blue round it where the image might
// spill. The held blocks are five bars of 10 rows, 11 apart, so the last one ends at 151 + 44 + 9
// = 204.
const SheetCase sheetCases[] = {
    {"game over banner", {12, 78, 160, 97}, {10, 78, 163, 100}, true},
    {"bonus round banner", {249, 81, 426, 99}, {231, 78, 440, 100}, true},
    {"catcher", {197, 79, 229, 89}, {180, 78, 232, 100}, false},
    {"held blocks", {20, 151, 52, 204}, {10, 151, 80, 230}, false},
};

TEST_F(GamePicture, TheSpriteSheetSitsInItsRectanglesOnBlue) {
    for (const SheetCase& c : sheetCases) {
        SCOPED_TRACE(c.what);
        // Starts inside out, so the first pixel that is not blue sets both corners. If the window
        // is all blue it stays that way, and the edge or containment checks below fail.
        Rect seen = {screenWidth, screenHeight, -1, -1};
        std::map<int, int> colours;
        for (int y = c.window.y1; y <= c.window.y2; y++) {
            for (int x = c.window.x1; x <= c.window.x2; x++) {
                const int colour = readPixel(x, y);
                // Counted before blue is skipped, so blue inside the capture rectangle is one of
                // the colours.
                if (inside(c.capture, x, y)) colours[colour]++;
                if (colour == 1) continue;
                seen = {std::min(seen.x1, x), std::min(seen.y1, y), std::max(seen.x2, x), std::max(seen.y2, y)};
            }
        }
        EXPECT_GE(colours.size(), 3u) << "a drawn image, not a plain box";
        if (c.fillsCapture) {
            EXPECT_EQ(seen.x1, c.capture.x1);
            EXPECT_EQ(seen.y1, c.capture.y1);
            EXPECT_EQ(seen.x2, c.capture.x2);
            EXPECT_EQ(seen.y2, c.capture.y2);
        } else {
            EXPECT_TRUE(inside(c.capture, seen.x1, seen.y1) && inside(c.capture, seen.x2, seen.y2))
                << "image spills out to " << seen.x1 << "," << seen.y1 << "-" << seen.x2 << "," << seen.y2;
        }
    }
    // Beside the catcher, the column the game captures with it as its eraser.
    for (int y = 79; y <= 89; y++) EXPECT_EQ(readPixel(230, y), 1) << y;
}

TEST_F(GamePicture, HeldBlocksAreInTheBlockColoursInSpriteOrder) {
    // The same colours, in the same order, as cell images 1 to 5 show at their probe point.
    const int colours[5] = {4, 9, 2, 13, 14};
    for (int k = 0; k < 5; k++) {
        std::map<int, int> count;
        // Block k takes ten rows from 151 + 11 * k; for k = 2 these are rows 173 to 182.
        for (int y = 151 + 11 * k; y <= 160 + 11 * k; y++) {
            for (int x = 20; x <= 52; x++) count[readPixel(x, y)]++;
        }
        const auto most = std::max_element(count.begin(), count.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(most->first, colours[k]) << "held block " << k + 1;
        // The bar covers 33 * 10 = 330 pixels, so its colour must fill more than 165 of them.
        EXPECT_GT(most->second, 33 * 10 / 2) << "held block " << k + 1;
    }
}

// Where the game writes its texts and draws its erasing boxes on the play screen.
struct BlueCase {
    const char* what;
    Rect area;
};

// Turns text positions, counted from 1, into pixels for character cells 8 wide and 14 high. Row 3,
// columns 64 to 80, gives {504, 28, 639, 41}.
Rect textCells(int row, int firstColumn, int lastColumn) {
    return {(firstColumn - 1) * 8, (row - 1) * 14, lastColumn * 8 - 1, row * 14 - 1};
}

const BlueCase gameBlueCases[] = {
    {"quota line", textCells(1, 53, 80)},
    {"blocks played", textCells(2, 56, 80)},
    {"level", textCells(3, 64, 80)},
    {"score", textCells(4, 64, 80)},
    {"bonus round notice", textCells(5, 62, 80)},
    {"bonus points", textCells(6, 61, 80)},
    {"next bonus", {0, 0, 39, 41}},
    {"sound and saved messages", textCells(8, 2, 10)},
    {"cubes made", textCells(10, 2, 16)},
    {"message line", {140, 83, 579, 96}},
    {"catcher row", {10, 78, 450, 100}},
    {"held block row", {104, 90, 514, 100}},
    {"trophy places", {10, 151, 202, 315}},
};

// The sheet's rectangles that start-up blanks itself.
const Rect blankedSheet[] = {{10, 78, 160, 98}, {249, 81, 426, 99}, {197, 79, 229, 89}, {20, 151, 52, 204}};

TEST_F(GamePicture, IsPlainBlueWhereTheGameWrites) {
    for (const BlueCase& c : gameBlueCases) {
        SCOPED_TRACE(c.what);
        int wrong = 0;
        for (int y = c.area.y1; y <= c.area.y2; y++) {
            for (int x = c.area.x1; x <= c.area.x2; x++) {
                // Some of the areas overlap the sprite sheet, as the trophy places do with the
                // held blocks. Pixels inside a blanked rectangle are exempt, and the rest of the
                // area must still be blue.
                const bool blanked = std::any_of(std::begin(blankedSheet), std::end(blankedSheet),
                                                 [x, y](const Rect& r) { return inside(r, x, y); });
                if (!blanked && readPixel(x, y) != 1) {
                    // Reports the position of the first wrong pixel only, while the count goes on
                    // for the total below.
                    if (wrong++ == 0) ADD_FAILURE() << "first wrong pixel " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

const BlueCase titleBlueCases[] = {
    {"intro lines", {334, 273, 541, 301}},
    {"saved-game offer, score-board prompt and initials", {8, 196, 223, 293}},  // rows 15-21, columns 2-28
    {"pause and score-board panel", {299, 168, 591, 316}},
};

// Stands outside the fixture, so it does its own reset and mode change. The picture goes to page 1
// and is read from there, and no rectangle is exempt.
TEST(TitlePicture, IsPlainBlueWhereTheGameWrites) {
    headless::reset();
    enterGraphicsMode();
    selectTextPage(page1Start);
    ASSERT_EQ(loadPicture(picturePath(titlePictureFile), 0, 0), 0);
    const uint8_t* page = pagePixels(1);
    for (const BlueCase& c : titleBlueCases) {
        SCOPED_TRACE(c.what);
        int wrong = 0;
        for (int y = c.area.y1; y <= c.area.y2; y++) {
            for (int x = c.area.x1; x <= c.area.x2; x++) wrong += page[y * screenWidth + x] != 1;
        }
        EXPECT_EQ(wrong, 0);
    }
    // A picture, not a blank page: the logo and its scenery use most of the palette.
    std::array<int, 16> used{};
    // The colour is the array index, so this relies on the page holding values from 0 to 15.
    // Summing the flags gives the number of different colours.
    for (int i = 0; i < pagePixelCount; i++) used[page[i]] = 1;
    int colours = 0;
    for (int u : used) colours += u;
    EXPECT_GE(colours, 10);
}

// ---------------------------------------------------------------- the files themselves

int word(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// Decodes the run-length data strictly: every run within one plane line, no empty runs,
// bytes of 0xC0 and above only inside runs. Returns the page, or nothing on a fault.
bool decodeStrictly(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& page, std::string& fault) {
    // Sized and cleared before any decoding, so the page has its full length even after a fault,
    // and the planes can be merged in with OR.
    page.assign(pagePixelCount, 0);
    size_t at = 128;
    for (int y = 0; y < screenHeight; y++) {
        for (int plane = 0; plane < 4; plane++) {
            int filled = 0;
            // A plane line is 80 bytes, one bit for each of 640 pixels.
            while (filled < 80) {
                if (at >= bytes.size()) {
                    fault = "data ends early at row " + std::to_string(y);
                    return false;
                }
                int count = 1;
                uint8_t value = bytes[at++];
                if (value >= 0xC0) {
                    // The low six bits are the run length, so 0xC5 repeats the next byte five
                    // times. One run covers at most 63 bytes, and a full plane line takes at least
                    // two.
                    count = value & 0x3F;
                    if (count == 0 || at >= bytes.size()) {
                        fault = "empty or cut run at row " + std::to_string(y);
                        return false;
                    }
                    value = bytes[at++];
                }
                if (filled + count > 80) {
                    fault = "run crosses a plane line at row " + std::to_string(y);
                    return false;
                }
                for (int n = 0; n < count; n++, filled++) {
                    for (int k = 0; k < 8; k++) {
                        // The highest bit is the leftmost pixel, and each plane adds one bit of
                        // the colour. Byte 2 with bit 0x10 set is pixel 2 * 8 + 3 = 19, and a
                        // pixel set in all four planes becomes 15.
                        if (value & (0x80 >> k)) page[static_cast<size_t>(y * screenWidth + filled * 8 + k)] |= 1 << plane;
                    }
                }
            }
        }
    }
    if (at != bytes.size()) fault = std::to_string(bytes.size() - at) + " bytes after the picture";
    return at == bytes.size();
}

struct FileCase {
    const char* name;
    int32_t page;
};

const FileCase fileCases[] = {{gamePictureFile, page0Start}, {titlePictureFile, page1Start}};

TEST(PictureFiles, HaveTheHeaderOfA16ColourFourPlanePcx) {
    for (const FileCase& c : fileCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = fileBytes(picturePath(c.name));
        // Guards the fixed header offsets read below.
        ASSERT_GT(bytes.size(), 128u);
        EXPECT_EQ(bytes[0], 0x0A);
        EXPECT_EQ(bytes[1], 5);
        EXPECT_EQ(bytes[2], 1);
        EXPECT_EQ(bytes[3], 1);
        EXPECT_EQ(word(bytes, 4), 0);
        EXPECT_EQ(word(bytes, 6), 0);
        // The last column and row are stored, not the size, so 639 and 349 mean 640 by 350.
        EXPECT_EQ(word(bytes, 8), 639);
        EXPECT_EQ(word(bytes, 10), 349);
        EXPECT_EQ(bytes[65], 4);
        EXPECT_EQ(word(bytes, 66), 80);
        for (int i = 0; i < 16; i++) {
            // Three bytes an entry, red first, starting at byte 16, so entry 15 ends at byte 63.
            // They are packed as 0xRRGGBB to match egaPalette.
            const uint32_t rgb = static_cast<uint32_t>(bytes[16 + 3 * i] << 16 | bytes[17 + 3 * i] << 8 | bytes[18 + 3 * i]);
            EXPECT_EQ(rgb, egaPalette[i]) << "palette entry " << i;
        }
    }
}

TEST(PictureFiles, DecodeStrictlyToWhatTheLoaderShows) {
    for (const FileCase& c : fileCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = fileBytes(picturePath(c.name));
        std::vector<uint8_t> decoded;
        std::string fault;
        EXPECT_TRUE(decodeStrictly(bytes, decoded, fault)) << fault;
        headless::reset();
        enterGraphicsMode();
        selectTextPage(c.page);
        ASSERT_EQ(loadPicture(picturePath(c.name), 0, 0), 0);
        // pagePixels() takes a page number while the case holds a page start, hence the
        // translation.
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), pagePixels(c.page == page0Start ? 0 : 1)));
    }
}

TEST(PictureFiles, TheGeneratorDrawsTheSamePicturesEveryTime) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("tiltblox-art-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The single quotes keep a path with blanks in it together as one argument.
    const std::string command = std::string("'") + TILTBLOX_BINARY_DIR + "/tiltblox-art' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const FileCase& c : fileCases) {
        EXPECT_EQ(fileBytes(folder / c.name), fileBytes(picturePath(c.name))) << c.name;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tiltblox
