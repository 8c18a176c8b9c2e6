// gamepicture.cpp - draws the game picture: the tilted ramp, the chutes, the bins with their
// side face, the trays, the labels and the sprite sheet the game cuts its images from.
#include "gamepicture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "logo.h"

namespace tiltblox::art {

namespace {

constexpr int border = lightGrey;  // every cell outline
constexpr int cellInside = white;  // every empty cell

// Where the game writes its texts and puts its catcher, held block and trophies: plain
// blue, always.
constexpr Rect keptBlue[] = {
    {0, 0, 39, 41},       // next bonus (text rows 1-3, columns 1-5)
    {416, 0, 639, 13},    // quota line (row 1 from column 53)
    {440, 14, 639, 27},   // blocks played (row 2 from column 56)
    {504, 28, 639, 55},   // level and score (rows 3-4 from column 64)
    {488, 56, 639, 69},   // the bonus-round notice (row 5 from column 62)
    {480, 70, 639, 83},   // bonus points (row 6 from column 61)
    {8, 98, 79, 111},     // sound and saved messages (row 8, columns 2-10)
    {8, 126, 127, 139},   // cubes made (row 10, columns 2-16)
    {140, 83, 579, 96},   // the message line
    {10, 78, 450, 100},   // the catcher row
    {104, 90, 514, 100},  // the held block
    {10, 151, 202, 315},  // the trophy places
};

bool kept(int x, int y) {
    for (const Rect& r : keptBlue) {
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return true;
    }
    return false;
}

// Decoration goes only where the picture still shows the background and the game does not
// write, so it never touches a cell, its outline or a text.
void plotUnder(Canvas& canvas, int x, int y, int colour) {
    if (pixelAt(canvas, x, y) == blue && !kept(x, y)) plot(canvas, x, y, colour);
}

void ditherUnder(Canvas& canvas, int x, int y, const Dither& dither) {
    plotUnder(canvas, x, y, ditherColour(x, y, dither));
}

// The leftmost and rightmost pixel a set of line pixels has on each row.
struct RowExtent {
    std::map<int, int> low;
    std::map<int, int> high;
};

void addExtent(RowExtent& extent, const std::vector<Point>& pixels) {
    for (const Point& p : pixels) {
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        if (!extent.low.count(y) || x < extent.low[y]) extent.low[y] = x;
        if (!extent.high.count(y) || x > extent.high[y]) extent.high[y] = x;
    }
}

// ---------------------------------------------------------------- the ramp

// A wall beside a cell edge, seen from above: a band on the outer side of the line from
// `from` to `to`, `width` pixels thick measured across the line (growing from startWidth to
// endWidth along it), kept between the rows yMin and yMax: a dark gap, the inner face, the
// lit top and the outline.
struct Wall {
    Point from, to;
    int side;  // +1: the band lies to the left of the direction from -> to, -1: to the right
    double startWidth, endWidth;
    int yMin, yMax;
    int face, rim, top;
    bool gap;  // a dark line between the cells and the wall
};

void drawWall(Canvas& canvas, const Wall& wall) {
    const double dx = wall.to.x - wall.from.x;
    const double dy = wall.to.y - wall.from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = wall.side * dy / length;  // outward normal
    const double ny = -wall.side * dx / length;
    const double widest = std::max(wall.startWidth, wall.endWidth) + 1;
    const int x1 = static_cast<int>(std::min(wall.from.x, wall.to.x) - widest * 2) - 1;
    const int x2 = static_cast<int>(std::max(wall.from.x, wall.to.x) + widest * 2) + 1;
    for (int y = wall.yMin; y <= wall.yMax; y++) {
        for (int x = x1; x <= x2; x++) {
            const double px = x - wall.from.x;
            const double py = y - wall.from.y;
            const double along = std::clamp((px * dx + py * dy) / (length * length), 0.0, 1.0);
            const double distance = px * nx + py * ny;
            const double width = wall.startWidth + along * (wall.endWidth - wall.startWidth);
            if (distance <= 0 || distance > width) continue;
            int colour = wall.gap && distance < 1.0 ? black : wall.face;
            if (distance > width - 3) colour = wall.rim;
            if (distance > width - 2) colour = wall.top;
            if (distance > width - 0.9) colour = black;
            plotUnder(canvas, x, y, colour);
        }
    }
}

// The slab under the ramp's cells: side walls that thicken toward the foot, the back wall
// with the lane numbers, and the front edge.
void drawRampSlab(Canvas& canvas, const FieldShape& shape, const RowExtent& left,
                  const RowExtent& right) {
    const int top = shape.rampRowY[0];
    const int bottom = shape.rampRowY[rampRows];
    const FieldLine& leftEdge = shape.rampLane[0];
    const FieldLine& rightEdge = shape.rampLane[laneCount];
    drawWall(canvas, {{leftEdge.x0, leftEdge.y0}, {leftEdge.x1, leftEdge.y1}, -1, 7, 10, top, bottom + 3,
                      darkGrey, lightGrey, white, true});
    drawWall(canvas, {{rightEdge.x0, rightEdge.y0}, {rightEdge.x1, rightEdge.y1}, +1, 7, 10, top,
                      bottom + 3, lightGrey, white, lightGrey, true});
    // The back wall.
    const int backLeft = left.low.at(top) - 5;
    const int backRight = right.high.at(top) + 4;
    fillRect(canvas, backLeft, 1, backRight, top - 1, darkGrey);
    hline(canvas, backLeft, backRight, 0, black);
    hline(canvas, backLeft + 1, backRight - 1, 1, lightGrey);
    hline(canvas, backLeft + 1, backRight - 1, top - 1, black);
    vline(canvas, backLeft, 0, top - 1, black);
    vline(canvas, backRight, 0, top - 1, black);
    for (int lane = 0; lane < laneCount; lane++) {
        const double middle = (lineX(shape.rampLane[lane], top) + lineX(shape.rampLane[lane + 1], top)) / 2;
        const std::string number = std::to_string(lane + 1);
        const int x = static_cast<int>(std::lround(middle)) - smallTextWidth(number, 1, 1) / 2;
        drawSmallText(canvas, number, x + 1, 2, 1, 1, 1, black);
        drawSmallText(canvas, number, x, 1, 1, 1, 1, yellow);
    }
    // The front edge, with the lane borders running down it.
    const int frontLeft = left.low.at(bottom);
    const int frontRight = right.high.at(bottom);
    hline(canvas, frontLeft, frontRight, bottom + 1, white);
    hline(canvas, frontLeft, frontRight, bottom + 2, darkGrey);
    hline(canvas, frontLeft, frontRight, bottom + 3, black);
    for (int k = 0; k <= laneCount; k++) {
        plot(canvas, static_cast<int>(std::lround(lineX(shape.rampLane[k], bottom))), bottom + 2, lightGrey);
    }
}

void drawRamp(Canvas& canvas, const FieldShape& shape) {
    const int top = shape.rampRowY[0];
    const int bottom = shape.rampRowY[rampRows];
    RowExtent left, right;
    addExtent(left, drawLine(canvas, {lineX(shape.rampLane[0], top), double(top)},
                             {lineX(shape.rampLane[0], bottom), double(bottom)}, border));
    addExtent(right, drawLine(canvas, {lineX(shape.rampLane[laneCount], top), double(top)},
                              {lineX(shape.rampLane[laneCount], bottom), double(bottom)}, border));
    for (int k = 1; k < laneCount; k++) {
        drawLine(canvas, {lineX(shape.rampLane[k], top), double(top)},
                 {lineX(shape.rampLane[k], bottom), double(bottom)}, border);
    }
    for (int r = 0; r <= rampRows; r++) {
        const int y = shape.rampRowY[r];
        hline(canvas, left.low.at(y), right.high.at(y), y, border);
    }
    for (int y = top + 1; y < bottom; y++) {
        for (int x = left.low.at(y); x <= right.high.at(y); x++) {
            if (pixelAt(canvas, x, y) != border) plot(canvas, x, y, cellInside);
        }
    }
    drawRampSlab(canvas, shape, left, right);
}

// ---------------------------------------------------------------- the chutes

void drawChute(Canvas& canvas, const FieldShape& shape) {
    const int top = shape.chuteRowY[0];
    const int lastRow = shape.chuteRowY[chuteCells - 1];
    const int bottom = shape.chuteRowY[chuteCells];
    RowExtent left, right;
    // The left edge stops at the last row: below it lane 1 ends beside the side face.
    addExtent(left, drawLine(canvas, {lineX(shape.chuteLane[0], top), double(top)},
                             {lineX(shape.chuteLane[0], lastRow), double(lastRow)}, border));
    addExtent(right, drawLine(canvas, {lineX(shape.chuteLane[laneCount], top), double(top)},
                              {double(binLeft(11)), double(bottom)}, border));
    for (int k = 1; k < laneCount; k++) {
        drawLine(canvas, {lineX(shape.chuteLane[k], top), double(top)},
                 {double(binLeft(k + 1)), double(bottom)}, border);
    }
    for (int c = 0; c < chuteCells; c++) {
        const int y = shape.chuteRowY[c];
        hline(canvas, left.low.at(y), right.high.at(y), y, border);
    }
    vline(canvas, shape.chuteCutX, lastRow, bottom, border);
    hline(canvas, shape.chuteCutX, binLeft(1), bottom, border);
    for (int y = top + 1; y < bottom; y++) {
        const int from = y < lastRow ? left.low.at(y) : shape.chuteCutX;
        for (int x = from; x <= right.high.at(y); x++) {
            if (pixelAt(canvas, x, y) != border) plot(canvas, x, y, cellInside);
        }
    }
}

// Rails along both sides of the chutes; on the left the rail runs on under the corner of
// the side face.
void drawChuteRails(Canvas& canvas, const FieldShape& shape) {
    const FieldLine& leftEdge = shape.chuteLane[0];
    const FieldLine& rightEdge = shape.chuteLane[laneCount];
    const int top = shape.chuteRowY[0];
    const int lastRow = shape.chuteRowY[chuteCells - 1];
    const int bottom = shape.chuteRowY[chuteCells];
    for (int y = lastRow + 1; y < bottom; y++) {
        for (int x = static_cast<int>(lineX(leftEdge, y)); x < shape.chuteCutX; x++) plotUnder(canvas, x, y, darkGrey);
    }
    drawWall(canvas, {{leftEdge.x0, leftEdge.y0}, {leftEdge.x1, leftEdge.y1}, -1, 6, 6, top, bottom,
                      darkGrey, darkGrey, lightGrey, false});
    drawWall(canvas, {{rightEdge.x0, rightEdge.y0}, {rightEdge.x1, rightEdge.y1}, +1, 6, 6, top, bottom,
                      lightGrey, lightGrey, white, false});
}

// ---------------------------------------------------------------- the bins

void drawSideFace(Canvas& canvas, const FieldShape& shape) {
    const int x0 = shape.sideFaceLeft;
    const int lastRow = shape.chuteRowY[chuteCells - 1];
    vline(canvas, x0, binTop(1), binTop(11), border);
    // The top border climbs until it meets the chute's last row line.
    for (int x = x0; sideFaceBorderY(0, x) >= lastRow; x++) plot(canvas, x, sideFaceBorderY(0, x), border);
    for (int k = 1; k <= binRows; k++) {
        for (int x = x0; x < binLeft(1); x++) {
            const int y = sideFaceBorderY(k, x);
            if (x <= shape.chuteCutX || y > binTop(1)) plot(canvas, x, y, border);  // not into the chute
        }
    }
    for (int j = 0; j < binRows; j++) floodFill(canvas, sideFaceX, sideFaceY[j], cellInside, border);
}

void drawBins(Canvas& canvas, const FieldShape& shape) {
    for (int i = 1; i <= binColumns; i++) {
        for (int j = 1; j <= binRows; j++) drawCellImage(canvas, binLeft(i), binTop(j), CellKind::empty);
    }
    vline(canvas, binLeft(11), binTop(1), binTop(11), border);
    hline(canvas, binLeft(1), binLeft(11), binTop(11), border);
    drawSideFace(canvas, shape);
}

// ---------------------------------------------------------------- the sprite sheet

struct BannerStyle {
    int ground, light, dark;  // the plate and its frame's lit and shaded sides
    int inkTop, inkBottom;    // the capitals, upper and lower half
    int ornament;             // the stars at both ends
};

void drawStar(Canvas& canvas, int cx, int cy, int colour) {
    static const char* const rows[7] = {"...#...", "...#...", ".#####.", "#######", ".#####.", ".##.##.", "##...##"};
    for (int row = 0; row < 7; row++) {
        for (int k = 0; k < 7; k++) {
            if (rows[row][k] == '#') plot(canvas, cx - 3 + k, cy - 3 + row, colour);
        }
    }
}

// A banner: a framed plate with outlined, shadowed capitals and a star at each end.
void drawBanner(Canvas& canvas, const Rect& rect, const std::string& text, const BannerStyle& style) {
    const int height = rect.y2 - rect.y1 + 1;
    fillRect(canvas, rect.x1, rect.y1, rect.x2, rect.y2, style.ground);
    drawRect(canvas, rect.x1, rect.y1, rect.x2, rect.y2, black);
    bevelRect(canvas, rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1, style.light, style.dark, 1);

    // The lettering, drawn on a scratch canvas first to find its outline.
    Canvas letters;
    const int width = smallTextWidth(text, 2, 3);
    const int x = rect.x1 + (rect.x2 - rect.x1 + 1 - width) / 2;
    const int y = rect.y1 + (height - 14) / 2;
    drawSmallText(letters, text, x, y, 2, 2, 3, white);
    auto ink = [&letters](int px, int py) { return pixelAt(letters, px, py) == white; };
    for (int py = rect.y1 + 2; py <= rect.y2 - 2; py++) {
        for (int px = rect.x1 + 2; px <= rect.x2 - 2; px++) {
            if (ink(px, py)) {
                plot(canvas, px, py, py - y < 6 ? style.inkTop : style.inkBottom);
                continue;
            }
            bool edge = ink(px - 1, py - 1) || ink(px - 2, py - 2);
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) edge = edge || ink(px + dx, py + dy);
            }
            if (edge) plot(canvas, px, py, black);
        }
    }
    const int margin = (rect.x2 - rect.x1 + 1 - width) / 2;
    const int cy = rect.y1 + height / 2 - 1;
    drawStar(canvas, rect.x1 + margin / 2 + 1, cy + 1, black);
    drawStar(canvas, rect.x1 + margin / 2, cy, style.ornament);
    drawStar(canvas, rect.x2 - margin / 2 + 1, cy + 1, black);
    drawStar(canvas, rect.x2 - margin / 2, cy, style.ornament);
}

void drawSpriteSheet(Canvas& canvas) {
    drawBanner(canvas, gameOverRect, "GAME OVER", {red, lightRed, black, white, yellow, yellow});
    drawBanner(canvas, bonusRoundRect, "BONUS ROUND", {magenta, lightMagenta, black, white, yellow, lightCyan});
    drawCatcher(canvas, catcherRect.x1, catcherRect.y1);
    for (int k = 0; k < 5; k++) drawHeldBlock(canvas, heldSheetX, heldSheetY + 11 * k, blockColours[k + 1]);
    for (int k = 0; k < 8; k++) drawCellImage(canvas, binLeft(k + 1), binTop(1), static_cast<CellKind>(k));
}

// ---------------------------------------------------------------- the surroundings

// A metal bar of the frame, lit from the upper left: vertical when `upright`.
void drawBar(Canvas& canvas, int x1, int y1, int x2, int y2, bool upright) {
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            const int at = upright ? x - x1 : y - y1;
            const int last = upright ? x2 - x1 : y2 - y1;
            int colour = lightGrey;
            if (at == 0 || at == last) colour = black;
            else if (at == 1) colour = white;
            else if (at == last - 1) colour = darkGrey;
            plotUnder(canvas, x, y, colour);
        }
    }
}

// The frame round the bins: a post on the right, the base with the bin numbers, and the
// shadowed underside of the side face.
void drawBinFrame(Canvas& canvas, const FieldShape& shape) {
    const int right = binLeft(11);
    const int bottom = binTop(11);
    for (int x = shape.sideFaceLeft; x < binLeft(1); x++) {
        for (int y = sideFaceBorderY(binRows, x) + 1; y < bottom; y++) ditherUnder(canvas, x, y, {darkGrey, black, 8});
    }
    drawBar(canvas, right + 1, binTop(1) - 6, right + 7, bottom + 10, true);
    drawBar(canvas, shape.sideFaceLeft - 6, binTop(1) - 2, shape.sideFaceLeft - 1, bottom + 10, true);
    drawBar(canvas, shape.sideFaceLeft - 4, bottom + 1, right + 7, bottom + 10, false);
    for (int x = right + 8; x <= right + 9; x++) {
        for (int y = binTop(1) - 3; y <= bottom + 12; y++) ditherUnder(canvas, x, y, {blue, black, 8});
    }
    for (int i = 1; i <= binColumns; i++) {
        const std::string number = std::to_string(i);
        const int x = binLeft(i) + binWidth / 2 - smallTextWidth(number, 1, 1) / 2;
        drawSmallText(canvas, number, x + 1, bottom + 3, 1, 1, 1, black);
        drawSmallText(canvas, number, x, bottom + 2, 1, 1, 1, yellow);
    }
}

// The tray that holds the trophies: a sunken frame round the places.
void drawTrophyTray(Canvas& canvas) {
    const int x1 = trophyLeft - 7, y1 = trophyTop - 6;
    const int x2 = trophyLeft + 4 * 40 + catcherWidth + 4, y2 = trophyTop + 14 * 11 + catcherHeight + 4;
    bevelRect(canvas, x1, y1, x2, y2, black, white, 1);
    bevelRect(canvas, x1 + 1, y1 + 1, x2 - 1, y2 - 1, darkGrey, lightGrey, 2);
    bevelRect(canvas, x1 + 3, y1 + 3, x2 - 3, y2 - 3, black, darkGrey, 1);
}

void drawSurroundings(Canvas& canvas) {
    fillRect(canvas, 0, 0, canvasWidth - 1, canvasHeight - 1, blue);
}

// A plaque frame round the next-bonus corner (text rows 1 to 3, columns 1 to 5); drawn
// before the ramp, whose wall then stops at it.
void drawNextBonusCorner(Canvas& canvas) {
    const int right = 5 * 8, bottom = 3 * 14;
    drawBar(canvas, right, 0, right + 2, bottom + 2, true);
    drawBar(canvas, 0, bottom, right + 1, bottom + 2, false);
    plot(canvas, right, bottom, lightGrey);
}

// Everything built so far casts a shadow down and to the right on the blue ground.
void castShadows(Canvas& canvas) {
    const Canvas built = canvas;
    for (int y = 0; y < canvasHeight; y++) {
        for (int x = 0; x < canvasWidth; x++) {
            if (pixelAt(built, x, y) != blue) continue;
            const int from = pixelAt(built, x - 4, y - 3);
            if (from != blue && from >= 0) ditherUnder(canvas, x, y, {blue, black, 8});
        }
    }
}

void drawSmallLogo(Canvas& canvas) {
    LogoStyle style;
    style.dotWidth = 3;
    style.dotHeight = 3;
    style.gap = 3;
    style.depth = 3;
    style.tilt = {-5, 3, -2, 6, -4, 2, -6, 4};
    style.face = {white, yellow, lightRed, red};
    style.rim = white;
    style.shade = brown;
    style.side = red;
    style.sideDark = black;
    style.outline = black;
    const int width = logoWidth("TILTBLOX", style);
    drawLogo(canvas, "TILTBLOX", (trophyLeft - 7 + trophyLeft + 4 * 40 + catcherWidth + 4 - width) / 2, 325, style);
}

}  // namespace

void drawCellImage(Canvas& canvas, int x, int y, CellKind kind) {
    const int right = x + binWidth - 1;
    const int bottom = y + binHeight - 1;
    hline(canvas, x, right, y, border);
    vline(canvas, x, y, bottom, border);
    switch (kind) {
        case CellKind::empty:
            fillRect(canvas, x + 1, y + 1, right, bottom, cellInside);
            break;
        case CellKind::obstacle: {
            fillRect(canvas, x + 1, y + 1, right, bottom, lightGrey);
            hline(canvas, x + 1, right, y + 1, white);
            vline(canvas, x + 1, y + 1, bottom, white);
            hline(canvas, x + 2, right, bottom, darkGrey);
            vline(canvas, right, y + 2, bottom, darkGrey);
            hline(canvas, x + 3, right - 1, bottom - 1, darkGrey);
            vline(canvas, right - 1, y + 3, bottom - 1, darkGrey);
            // Two grooves across the plate, then a rivet in each corner.
            for (int groove : {7, 11}) {
                hline(canvas, x + 8, right - 8, y + groove, darkGrey);
                hline(canvas, x + 8, right - 8, y + groove + 1, white);
            }
            const int rivets[4][2] = {{4, 4}, {32, 4}, {4, 14}, {32, 14}};
            for (const auto& r : rivets) {
                plot(canvas, x + r[0] - 1, y + r[1] - 1, white);
                plot(canvas, x + r[0], y + r[1], darkGrey);
                plot(canvas, x + r[0], y + r[1] - 1, darkGrey);
                plot(canvas, x + r[0] - 1, y + r[1], darkGrey);
            }
            break;
        }
        case CellKind::marker: {
            fillRect(canvas, x + 1, y + 1, right, bottom, cellInside);
            // An arrow pointing right, at the colour beside it.
            const int cy = y + 9;
            std::vector<Point> arrow = {{x + 6.0, cy - 2.5},  {x + 20.0, cy - 2.5}, {x + 20.0, cy - 7.0},
                                        {x + 32.0, cy + 0.5}, {x + 20.0, cy + 8.0}, {x + 20.0, cy + 3.5},
                                        {x + 6.0, cy + 3.5}};
            std::vector<Point> shadow = arrow;
            for (Point& p : shadow) p = {p.x + 1, p.y + 1};
            fillPolygon(canvas, shadow, black);
            fillPolygon(canvas, arrow, red);
            break;
        }
        default: {
            const Shade shade = blockShade(blockColours[static_cast<int>(kind) + 1]);
            fillRect(canvas, x + 1, y + 1, right, bottom, shade.face);
            hline(canvas, x + 1, right, y + 1, shade.light);
            vline(canvas, x + 1, y + 1, bottom, shade.light);
            hline(canvas, x + 2, right, bottom, shade.dark);
            vline(canvas, right, y + 2, bottom, shade.dark);
            hline(canvas, x + 3, right - 1, bottom - 1, shade.dark);
            vline(canvas, right - 1, y + 3, bottom - 1, shade.dark);
            break;
        }
    }
}

void drawCatcher(Canvas& canvas, int x, int y) {
    // A tray: two posts on a base, lit from the upper left.
    static const char* const rows[catcherHeight] = {
        ".................................",
        ".................................",
        "kkkk.........................kkkk",
        "kwgk.........................kwgk",
        "kwgk.........................kwgk",
        "kwgk.........................kwgk",
        "kwgk.........................kwgk",
        "kwgkkkkkkkkkkkkkkkkkkkkkkkkkkkwgk",
        "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwgk",
        "kwgggggggggggggggggggggggggggggdk",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    };
    for (int row = 0; row < catcherHeight; row++) {
        for (int column = 0; column < catcherWidth; column++) {
            int colour = blue;
            switch (rows[row][column]) {
                case 'k': colour = black; break;
                case 'w': colour = white; break;
                case 'g': colour = lightGrey; break;
                case 'd': colour = darkGrey; break;
                default: break;
            }
            plot(canvas, x + column, y + row, colour);
        }
    }
}

void drawHeldBlock(Canvas& canvas, int x, int y, int colour) {
    const Shade shade = blockShade(colour);
    const int right = x + heldWidth - 1;
    const int bottom = y + heldHeight - 1;
    fillRect(canvas, x, y, right, bottom, shade.face);
    hline(canvas, x, right, y, shade.light);
    vline(canvas, x, y, bottom, shade.light);
    hline(canvas, x + 1, right, bottom, shade.dark);
    vline(canvas, right, y + 1, bottom, shade.dark);
}

void drawGamePicture(Canvas& canvas) {
    const FieldShape shape = fieldShape();
    drawSurroundings(canvas);
    drawNextBonusCorner(canvas);
    drawRamp(canvas, shape);
    drawChute(canvas, shape);
    drawBins(canvas, shape);
    drawChuteRails(canvas, shape);
    drawBinFrame(canvas, shape);
    drawTrophyTray(canvas);
    castShadows(canvas);
    drawSmallLogo(canvas);
    drawSpriteSheet(canvas);
}

std::vector<std::string> checkGamePicture(const Canvas& canvas) {
    struct Probe {
        std::string name;
        int x, y;
        int region;  // probes of one region share a number
    };
    std::vector<Probe> probes;
    int region = 0;
    for (int lane = 0; lane < laneCount; lane++) {
        for (int r = 0; r < rampRows; r++) {
            probes.push_back({"ramp " + std::to_string(lane + 1) + "/" + std::to_string(r + 1),
                              rampPoints[lane][r][0], rampPoints[lane][r][1], region++});
        }
        for (int c = 0; c < chuteCells; c++) {
            probes.push_back({"chute " + std::to_string(lane + 1) + "/" + std::to_string(c + 1),
                              chutePoints[lane][c][0], chutePoints[lane][c][1], region++});
        }
    }
    for (int i = 1; i <= binColumns; i++) {
        for (int j = 2; j <= binRows; j++) {
            const std::string name = "bin " + std::to_string(i) + "/" + std::to_string(j);
            probes.push_back({name, binLeft(i) + binProbeOffset, binTop(j) + binProbeOffset, region});
            probes.push_back({name + " from above", binLeft(i) + binProbeOffset, binTop(j - 1) + binBelowProbeOffset,
                              region++});
        }
    }
    for (int j = 1; j <= binRows; j++) {
        const std::string name = "side face " + std::to_string(j);
        probes.push_back({name, sideFaceX, sideFaceY[j - 1], region});
        probes.push_back({name + " edge", sideFaceEdgeX, binTop(j) - 6, region});
        if (j == binRows) probes.push_back({name + " foot", sideFaceX, sideFaceFootY, region});
        region++;
    }

    std::vector<std::string> faults;
    for (const Probe& probe : probes) {
        if (pixelAt(canvas, probe.x, probe.y) != cellInside) {
            faults.push_back(probe.name + ": not white");
            continue;
        }
        Canvas trial = canvas;
        const int count = floodFill(trial, probe.x, probe.y, lightRed, border);
        if (count > 2000) faults.push_back(probe.name + ": open (" + std::to_string(count) + " pixels)");
        for (const Probe& other : probes) {
            const bool reached = pixelAt(trial, other.x, other.y) == lightRed;
            if (reached != (other.region == probe.region)) {
                faults.push_back(probe.name + (reached ? " reaches " : " misses ") + other.name);
            }
        }
    }
    return faults;
}

}  // namespace tiltblox::art
