// field.h - where the game looks for things on its picture: the paint and probe points of
// ramp, chutes, bins and side face, the sprite sheet, and the cell outlines worked out from
// those points.
#pragma once

#include "canvas.h"
#include "play/blockcolours.h"
#include "play/fieldpoints.h"

namespace tiltblox::art {

constexpr int laneCount = 10;
constexpr int rampRows = 8;
constexpr int chuteCells = 4;
constexpr int binColumns = 10;
constexpr int binRows = 10;

// Paint points of the ramp cells [lane][row] and of the chute cells [lane][cell], lanes,
// rows and cells counted from 0 here: the game's own tables.
using tiltblox::chutePoints;
using tiltblox::rampPoints;

// The bin grid: column i (1..10) starts at binLeft(i), row j at binTop(j); index 11 is the
// closing line on the right and at the bottom.
constexpr int binWidth = 37;
constexpr int binHeight = 19;
constexpr int binLeft(int i) { return 260 + binWidth * (i - 1); }
constexpr int binTop(int j) { return 147 + binHeight * (j - 1); }

// The side face of bin column 1: the region of row j holds (242, sideFaceY[j - 1]) and
// (252, binTop(j) - 6); row 10's also (242, 321).
using tiltblox::sideFaceEdgeX;
using tiltblox::sideFaceFootY;
using tiltblox::sideFaceX;
inline constexpr const auto& sideFaceY = sideFaceRows;

// The catcher row and the held block.
using tiltblox::catcherTop;
using tiltblox::heldBlockTop;
inline constexpr const auto& catcherX = catcherColumns;
inline constexpr const auto& heldBlockX = heldBlockColumns;

// The five block colours in sprite order, 1..5: the game's own table.
using tiltblox::blockColours;

// The sprite sheet.
struct Rect {
    int x1, y1, x2, y2;
};
constexpr Rect gameOverRect = {12, 78, 160, 97};
constexpr Rect bonusRoundRect = {249, 81, 426, 99};
constexpr Rect catcherRect = {197, 79, 229, 89};
constexpr int heldSheetX = 20;
constexpr int heldSheetY = 151;  // block k (0..4) at heldSheetY + 11 k, 33 x 10
constexpr int catcherWidth = 33;
constexpr int catcherHeight = 11;
constexpr int heldWidth = 33;
constexpr int heldHeight = 10;

// Trophy places: 5 columns of 15 from (10, 151), 40 and 11 pixels apart.
constexpr int trophyLeft = 10;
constexpr int trophyTop = 151;

// A straight cell border, x as a function of y through two points.
struct FieldLine {
    double x0, y0, x1, y1;
};
double lineX(const FieldLine& line, double y);

// The cell outlines of ramp and chute, worked out from the paint points.
struct FieldShape {
    int rampRowY[rampRows + 1];        // top edge, the seven row borders, bottom edge
    FieldLine rampLane[laneCount + 1];  // left edge, nine lane borders, right edge
    int chuteRowY[chuteCells + 1];
    FieldLine chuteLane[laneCount + 1];
    int chuteCutX;     // the left border of lane 1's last chute cell, beside the side face
    int sideFaceLeft;  // the side face runs from here to the bin grid
};
FieldShape fieldShape();

// Side face border k (0 = top .. 10 = bottom) at column x: rising one pixel per pixel.
int sideFaceBorderY(int k, int x);

}  // namespace tiltblox::art
