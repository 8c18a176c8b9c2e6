// field.cpp - works out the cell outlines of ramp and chutes from the points the game paints.
#include "field.h"

#include <algorithm>
#include <limits>

namespace tiltblox::art {

namespace {

// How far the lanes lean, in pixels across per pixel down, from the ramp's left edge to its
// right edge: a fan that opens toward the foot.
constexpr double rampLean[laneCount + 1] = {-1.3, -1.1, -0.84, -0.55, -0.28, -0.05,
                                            0.1,  0.22, 0.36,  0.68,  1.0};
// The outer edges stand this far beyond the outermost paint points.
constexpr double rampEdgeMargin = 7;

// x = offset + lean (y - top) with every point of `left` at least m to the left of it and
// every point of `right` at least m to the right; the offsets that keep m largest.
struct Window {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

template <size_t rows>
Window leanWindow(const int16_t (*left)[2], const int16_t (*right)[2], double lean, double top) {
    Window window;
    for (size_t r = 0; r < rows; r++) {
        if (left != nullptr) window.low = std::max(window.low, left[r][0] - lean * (left[r][1] - top));
        if (right != nullptr) window.high = std::min(window.high, right[r][0] - lean * (right[r][1] - top));
    }
    return window;
}

// The smallest distance of the points to the line through (anchorX, anchorY) with this lean.
double chuteMargin(int lane, double lean, double anchorX, double anchorY) {
    double margin = std::numeric_limits<double>::infinity();
    for (int c = 0; c < chuteCells; c++) {
        if (lane > 0) {
            const auto& p = chutePoints[lane - 1][c];
            margin = std::min(margin, anchorX - lean * (anchorY - p[1]) - p[0]);
        }
        if (lane < laneCount) {
            const auto& p = chutePoints[lane][c];
            margin = std::min(margin, p[0] - (anchorX - lean * (anchorY - p[1])));
        }
    }
    return margin;
}

}  // namespace

double lineX(const FieldLine& line, double y) {
    return line.x0 + (y - line.y0) * (line.x1 - line.x0) / (line.y1 - line.y0);
}

FieldShape fieldShape() {
    FieldShape shape{};

    // Ramp rows: halfway between the points of neighbouring rows, 3 pixels beyond at the ends.
    int rowLow[rampRows], rowHigh[rampRows];
    for (int r = 0; r < rampRows; r++) {
        rowLow[r] = rowHigh[r] = rampPoints[0][r][1];
        for (int lane = 0; lane < laneCount; lane++) {
            rowLow[r] = std::min<int>(rowLow[r], rampPoints[lane][r][1]);
            rowHigh[r] = std::max<int>(rowHigh[r], rampPoints[lane][r][1]);
        }
    }
    shape.rampRowY[0] = rowLow[0] - 3;
    for (int r = 1; r < rampRows; r++) shape.rampRowY[r] = (rowHigh[r - 1] + rowLow[r]) / 2;
    shape.rampRowY[rampRows] = rowHigh[rampRows - 1] + 3;

    const double top = shape.rampRowY[0];
    const double bottom = shape.rampRowY[rampRows];
    for (int k = 0; k <= laneCount; k++) {
        const int16_t(*left)[2] = k > 0 ? rampPoints[k - 1] : nullptr;
        const int16_t(*right)[2] = k < laneCount ? rampPoints[k] : nullptr;
        const Window window = leanWindow<rampRows>(left, right, rampLean[k], top);
        double offset;
        if (left == nullptr) {
            offset = window.high - rampEdgeMargin;
        } else if (right == nullptr) {
            offset = window.low + rampEdgeMargin;
        } else {
            offset = (window.low + window.high) / 2;
        }
        shape.rampLane[k] = {offset, top, offset + rampLean[k] * (bottom - top), bottom};
    }

    // Chute rows likewise; the last row ends on the top line of the bins.
    for (int c = 0; c < chuteCells; c++) {
        rowLow[c] = rowHigh[c] = chutePoints[0][c][1];
        for (int lane = 0; lane < laneCount; lane++) {
            rowLow[c] = std::min<int>(rowLow[c], chutePoints[lane][c][1]);
            rowHigh[c] = std::max<int>(rowHigh[c], chutePoints[lane][c][1]);
        }
    }
    shape.chuteRowY[0] = rowLow[0] - 5;
    for (int c = 1; c < chuteCells; c++) shape.chuteRowY[c] = (rowHigh[c - 1] + rowLow[c] + 1) / 2;
    shape.chuteRowY[chuteCells] = binTop(1);

    // Each chute border ends on a column line of the bins, leaning as far as keeps its
    // points furthest away; the outer edges continue the fan.
    const double chuteTop = shape.chuteRowY[0];
    const double chuteBottom = shape.chuteRowY[chuteCells];
    double lean[laneCount + 1] = {};
    for (int k = 1; k < laneCount; k++) {
        double best = -1;
        for (int step = 150; step <= 450; step++) {
            const double margin = chuteMargin(k, step / 100.0, binLeft(k + 1), chuteBottom);
            if (margin > best) {
                best = margin;
                lean[k] = step / 100.0;
            }
        }
    }
    lean[0] = 2 * lean[1] - lean[2];
    lean[laneCount] = 2 * lean[laneCount - 1] - lean[laneCount - 2];
    for (int k = 0; k <= laneCount; k++) {
        const double x = binLeft(k + 1);
        shape.chuteLane[k] = {x - lean[k] * (chuteBottom - chuteTop), chuteTop, x, chuteBottom};
    }
    shape.chuteCutX = 257;
    shape.sideFaceLeft = 236;
    return shape;
}

int sideFaceBorderY(int k, int x) { return binTop(k + 1) - (x - 236); }

}  // namespace tiltblox::art
