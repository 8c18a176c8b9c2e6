// field.h - where the game looks for things on its picture: the paint and probe points of
// ramp, chutes, bins and side face, the sprite sheet, and the cell outlines worked out from
// those points.
#pragma once

#include "canvas.h"

namespace tiltblox::art {

constexpr int laneCount = 10;
constexpr int rampRows = 8;
constexpr int chuteCells = 4;
constexpr int binColumns = 10;
constexpr int binRows = 10;

// Paint points of the ramp cells, [lane 1..10][row 1..8] as (x, y), counted from 0 here.
constexpr int rampPoints[laneCount][rampRows][2] = {
    {{98, 13}, {90, 19}, {79, 26}, {71, 33}, {60, 40}, {48, 48}, {33, 58}, {29, 69}},
    {{126, 13}, {120, 19}, {113, 26}, {104, 33}, {98, 40}, {88, 48}, {80, 59}, {74, 71}},
    {{158, 13}, {153, 19}, {149, 26}, {145, 32}, {138, 40}, {136, 48}, {128, 58}, {125, 69}},
    {{190, 13}, {187, 19}, {185, 26}, {184, 32}, {177, 40}, {175, 48}, {172, 58}, {171, 71}},
    {{220, 13}, {220, 19}, {220, 25}, {220, 32}, {220, 40}, {220, 48}, {220, 58}, {220, 71}},
    {{250, 13}, {250, 19}, {250, 25}, {250, 32}, {250, 40}, {250, 48}, {250, 58}, {250, 71}},
    {{282, 13}, {282, 19}, {282, 26}, {282, 33}, {282, 40}, {282, 48}, {282, 58}, {282, 71}},
    {{325, 13}, {325, 19}, {325, 26}, {325, 33}, {325, 40}, {325, 48}, {325, 58}, {325, 71}},
    {{350, 13}, {350, 19}, {350, 26}, {350, 32}, {365, 40}, {365, 48}, {380, 58}, {380, 71}},
    {{379, 13}, {379, 19}, {379, 26}, {408, 32}, {408, 40}, {408, 48}, {408, 58}, {410, 71}},
};

// Paint points of the chute cells, [lane][cell 1..4 from the top].
constexpr int chutePoints[laneCount][chuteCells][2] = {
    {{138, 106}, {179, 117}, {221, 130}, {262, 142}},
    {{180, 106}, {219, 117}, {263, 130}, {300, 142}},
    {{223, 106}, {261, 117}, {301, 130}, {338, 141}},
    {{265, 106}, {302, 117}, {345, 130}, {375, 141}},
    {{305, 106}, {342, 117}, {382, 130}, {415, 141}},
    {{344, 106}, {379, 117}, {417, 129}, {450, 141}},
    {{387, 106}, {421, 118}, {457, 131}, {490, 141}},
    {{428, 106}, {459, 118}, {496, 131}, {527, 141}},
    {{469, 106}, {503, 117}, {534, 130}, {565, 142}},
    {{511, 106}, {540, 117}, {570, 130}, {603, 141}},
};

// The bin grid: column i (1..10) starts at binLeft(i), row j at binTop(j); index 11 is the
// closing line on the right and at the bottom.
constexpr int binWidth = 37;
constexpr int binHeight = 19;
constexpr int binLeft(int i) { return 260 + binWidth * (i - 1); }
constexpr int binTop(int j) { return 147 + binHeight * (j - 1); }

// The side face of bin column 1: the region of row j holds (242, sideFaceY[j - 1]) and
// (252, binTop(j) - 6); row 10's also (242, 321).
constexpr int sideFaceX = 242;
constexpr int sideFaceY[binRows] = {151, 172, 190, 208, 228, 248, 268, 288, 306, 320};
constexpr int sideFaceEdgeX = 252;

// The catcher row and the held block.
constexpr int catcherTop = 78;
constexpr int heldBlockTop = 90;
constexpr int catcherX[laneCount] = {10, 60, 108, 156, 199, 239, 282, 328, 372, 414};
constexpr int heldBlockX[laneCount] = {104, 148, 190, 234, 276, 317, 357, 399, 441, 481};

// The five block colours in sprite order.
constexpr int blockColours[5] = {red, lightBlue, green, lightMagenta, yellow};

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
