// fieldpoints.h - the paint and probe points of the play field as the game picture draws
// them: shared by the game's tables and by the program that draws the picture.
#pragma once

#include <cstdint>

namespace tiltblox {

// Paint points of the ramp cells, per lane 1..10 and row 1..8, as (x, y).
inline constexpr int16_t rampPoints[10][8][2] = {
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

// Paint points of the chute cells, per lane 1..10 and cell 1..4 (cell 1 at the top).
inline constexpr int16_t chutePoints[10][4][2] = {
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

inline constexpr int16_t sideFaceRows[10] = {151, 172, 190, 208, 228, 248, 268, 288, 306, 320};
// The side face of bin column 1: the region of row j holds (sideFaceX, sideFaceRows[j - 1])
// and (sideFaceEdgeX, top of bin row j - 6); row 10's also (sideFaceX, sideFaceFootY).
inline constexpr int16_t sideFaceX = 242;
inline constexpr int16_t sideFaceEdgeX = 252;
inline constexpr int16_t sideFaceFootY = 321;

// A bin cell is probed this far right of and below its top-left corner; the cell below a
// falling block is probed from the block's cell this far down.
inline constexpr int16_t binProbeOffset = 5;
inline constexpr int16_t binBelowProbeOffset = 21;

// The tops of the catcher and of the block it holds.
inline constexpr int16_t catcherTop = 78;
inline constexpr int16_t heldBlockTop = 90;
inline constexpr int16_t catcherColumns[10] = {10, 60, 108, 156, 199, 239, 282, 328, 372, 414};
inline constexpr int16_t heldBlockColumns[10] = {104, 148, 190, 234, 276, 317, 357, 399, 441, 481};
}  // namespace tiltblox
