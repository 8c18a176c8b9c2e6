// scaling.h - colour indexes of a page turned into the picture shown, sharp-scaled to its size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shared/colourmodes.h"

namespace tiltblox {

// Where the 640 x 350 picture lies in an output of outputWidth x outputHeight pixels: a 4:3
// area as large as fits, in the middle, black around it. `whole` when it fills the output.
struct PictureArea {
    int x, y, width, height;
    bool whole;
};
PictureArea fourByThreeArea(int outputWidth, int outputHeight);

// How the picture fills its output.
enum class ScaleMode {
    sharp,    // the 4:3 area above
    integer,  // each page pixel a block of whole output pixels, n across and m down, as large
              // as fits, m the nearest to the 4:3 shape that fits but never below n; where not
              // even one whole pixel fits, as sharp
    square,   // square pixels: the page's own 640:350 shape, as large as fits
};
// The picture's area in the output for that mode, in the middle, black around it.
PictureArea scaledArea(ScaleMode mode, int outputWidth, int outputHeight);

// The palette as opaque ARGB8888 pixels.
void argbPalette(const uint32_t rgb[16], uint32_t argb[16]);

// Where one column of the window's picture takes its colour: the page pixel on its left,
// the one on its right, and the offset of the table of their blends in `blends`.
struct ScaledColumn {
    uint16_t left;
    uint16_t right;
    uint32_t blend;
};

// Where one row of the window's picture takes its colour: the page row above, the one
// below, and the share of the one below in 256ths.
struct ScaledRow {
    uint16_t top;
    uint16_t bottom;
    uint32_t share;
};

// The page as the window shows it, `width` x `height`: enlarged by whole pixels to at least
// that size, then smoothly reduced to it. Every pixel of the result blends at most 2 x 2
// neighbouring page pixels with fixed shares for its column and its row, so that pixels stay
// crisp and rows even, and a pixel off the edge of a page pixel keeps its exact colour.
struct PageScaling {
    int width = 0;
    int height = 0;
    std::vector<ScaledColumn> columns;  // one for each column of the result
    std::vector<ScaledRow> rows;        // one for each row of the result
    // For each share used across, 256 colours: the blend of page colours left and right at
    // [left * 16 + right]. The first table is the plain palette (share 0). With a pattern,
    // 1024 colours: a colour index with 16 added stands for its second shade.
    std::vector<uint32_t> blends;
    bool patterned = false;
    uint16_t pattern[4][4] = {};       // as in ShownColours
    std::vector<uint32_t> scratch[2];  // page rows scaled across, while a frame is drawn
    int scratchRow[2] = {-1, -1};
};

// The columns, rows and blend tables for a picture of width x height (1 or more each) in
// that palette, or in the colours of a colour mode.
void planScaling(PageScaling& scaling, int width, int height, const uint32_t palette[16]);
void planScaling(PageScaling& scaling, int width, int height, const ShownColours& colours);

// The rows of the scaled picture that show page rows firstPageRow..lastPageRow: false when
// none does.
bool scaledRowsOf(const PageScaling& scaling, int firstPageRow, int lastPageRow, int& firstRow, int& lastRow);

// Rows firstRow..lastRow of the scaled picture of a 640 x 350 index page, into `out`, which
// points at the first of them; rows lie `pitch` pixels apart.
void scaleRows(const uint8_t* page, PageScaling& scaling, int firstRow, int lastRow, uint32_t* out, int pitch);

// The first and last of `rows` rows of 640 pixels in which the two pictures differ; false
// when they are the same.
bool changedRows(const uint8_t* now, const uint8_t* before, int rows, int& firstRow, int& lastRow);

}  // namespace tiltblox
