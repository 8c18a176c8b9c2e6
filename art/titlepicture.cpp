// titlepicture.cpp - draws the title picture: the big TILTBLOX logo over a board of lanes in
// perspective with blocks tumbling onto it, and the plain blue panels the game writes on:
// the intro lines, the saved-game offer, the pause screen and the score board.
#include "titlepicture.h"

#include <algorithm>
#include <cmath>

#include "field.h"
#include "logo.h"

namespace tiltblox::art {

namespace {

// The panels the game writes on; they stay plain blue.
constexpr Rect sidePanel = {8, 196, 223, 293};    // saved-game offer, score-board prompts
// The rectangle is the inside only: drawPanel adds a 6-pixel frame around it and a shadow 5
// further right and down. drawTitleWithIntro types on blue at x 334, y 273 and 288, so those
// points must stay inside.
constexpr Rect mainPanel = {299, 168, 591, 316};  // intro lines, pause screen, score board

// The board: ten lanes running toward a vanishing point far above the screen.
constexpr double boardTop = 136;
constexpr double boardBottom = 338;
constexpr double boardTopLeft = 112;
constexpr double boardTopRight = 528;
// Sets how far the lanes spread: from top to foot the board widens by (338 + 230) / (136 + 230),
// about 1.55. It must differ from boardTop, or boardX divides by zero.
constexpr double vanishY = -230;
constexpr int boardLanes = 10;
constexpr int boardRows = 7;

// Follows a lane border from its x at the board's top down to height y by scaling its distance
// from the centre, 320. The left edge starts at 112 and reaches about -2.8 at the foot, just off
// the page.
double boardX(double topX, double y) {
    const double centre = (boardTopLeft + boardTopRight) / 2;
    return centre + (topX - centre) * (y - vanishY) / (boardTop - vanishY);
}

double laneTopX(int k) { return boardTopLeft + (boardTopRight - boardTopLeft) * k / boardLanes; }

// Row borders growing toward the viewer.
double rowY(int r) {
    // Each row is 1.18 times as high as the one above, from about 16.6 pixels to 44.9. The two
    // geometric sums make r = 0 land on boardTop and r = boardRows on boardBottom; a growth of 1
    // would divide by zero.
    const double growth = 1.18;
    const double total = (std::pow(growth, boardRows) - 1) / (growth - 1);
    const double part = (std::pow(growth, r) - 1) / (growth - 1);
    return boardTop + (boardBottom - boardTop) * part / total;
}

std::vector<Point> boardCell(int lane, int row) {
    const double y1 = rowY(row), y2 = rowY(row + 1);
    const double a = laneTopX(lane), b = laneTopX(lane + 1);
    // Clockwise from the top left; the bevels in drawBoard pick their corners by this order.
    return {{boardX(a, y1), y1}, {boardX(b, y1), y1}, {boardX(b, y2), y2}, {boardX(a, y2), y2}};
}

void drawSky(Canvas& canvas) {
    for (int y = 0; y < canvasHeight; y++) {
        const int level = std::clamp(16 - y * 16 / 130, 0, 16);
        for (int x = 0; x < canvasWidth; x++) plotDither(canvas, x, y, {blue, black, level});
    }
}

void drawBoard(Canvas& canvas) {
    // The slab's front edge and sides.
    const double bottomLeft = boardX(boardTopLeft, boardBottom);
    const double bottomRight = boardX(boardTopRight, boardBottom);
    fillPolygon(canvas, {{bottomLeft - 6, boardBottom}, {bottomRight + 6, boardBottom},
                         {bottomRight + 6, boardBottom + 9}, {bottomLeft - 6, boardBottom + 9}},
                darkGrey);
    hline(canvas, 0, canvasWidth - 1, static_cast<int>(boardBottom) + 1, lightGrey);
    hline(canvas, 0, canvasWidth - 1, canvasHeight - 1, black);
    fillPolygon(canvas, {{boardTopLeft - 5, boardTop - 3}, {boardTopLeft, boardTop - 3}, {bottomLeft, boardBottom},
                         {bottomLeft - 14, boardBottom}},
                darkGrey);
    fillPolygon(canvas, {{boardTopRight, boardTop - 3}, {boardTopRight + 5, boardTop - 3},
                         {bottomRight + 14, boardBottom}, {bottomRight, boardBottom}},
                lightGrey);
    fillRect(canvas, static_cast<int>(boardTopLeft) - 5, static_cast<int>(boardTop) - 4,
             static_cast<int>(boardTopRight) + 5, static_cast<int>(boardTop) - 1, darkGrey);
    hline(canvas, static_cast<int>(boardTopLeft) - 5, static_cast<int>(boardTopRight) + 5,
          static_cast<int>(boardTop) - 5, black);

    // The cells, hazier toward the far end, with blocks sliding down and piled at the foot.
    struct Block {
        int lane, row, colour;
    };
    // No lane and row pair occurs twice, so the drawing order does not matter. Lanes must stay
    // within 0 to 9 and rows within 0 to 6.
    constexpr Block blocks[] = {
        {6, 0, yellow}, {2, 1, red},       {8, 1, lightBlue}, {0, 2, green},        {4, 2, lightMagenta},
        {4, 3, red},    {3, 4, yellow},    {9, 4, green},     {3, 5, yellow},       {4, 5, lightBlue},
        {9, 5, green},  {0, 6, red},       {1, 6, red},       {2, 6, lightBlue},    {3, 6, yellow},
        {5, 6, lightMagenta}, {6, 6, lightMagenta}, {8, 6, green}, {9, 6, green},
    };
    for (int row = 0; row < boardRows; row++) {
        for (int lane = 0; lane < boardLanes; lane++) {
            // Only row 0 gets a level above zero, 4; without the max, the rows from 2 on would
            // pass negative levels.
            fillPolygonDither(canvas, boardCell(lane, row), {white, lightGrey, std::max(0, 4 - 4 * row)});
        }
    }
    for (const Block& block : blocks) {
        const std::vector<Point> cell = boardCell(block.lane, block.row);
        const Shade shade = blockShade(block.colour);
        fillPolygon(canvas, cell, shade.face);
        // The bevel widens with the perspective, from 1.5 in row 0 to 3.9 in row 6. Four mitred
        // strips follow: top and left light, bottom and right dark.
        const double inset = 1.5 + block.row * 0.4;
        fillPolygon(canvas, {cell[0], cell[1], {cell[1].x - inset, cell[1].y + inset}, {cell[0].x + inset, cell[0].y + inset}},
                    shade.light);
        fillPolygon(canvas, {cell[0], {cell[0].x + inset, cell[0].y + inset}, {cell[3].x + inset, cell[3].y - inset}, cell[3]},
                    shade.light);
        fillPolygon(canvas, {cell[3], cell[2], {cell[2].x - inset, cell[2].y - inset}, {cell[3].x + inset, cell[3].y - inset}},
                    shade.dark);
        fillPolygon(canvas, {cell[1], cell[2], {cell[2].x - inset, cell[2].y - inset}, {cell[1].x - inset, cell[1].y + inset}},
                    shade.dark);
    }
    // The grid goes on last, over the edges of cells and blocks. boardX is linear in y, so each
    // lane border is one straight line between its two ends.
    for (int k = 0; k <= boardLanes; k++) {
        drawLine(canvas, {boardX(laneTopX(k), boardTop), boardTop}, {boardX(laneTopX(k), boardBottom), boardBottom},
                 lightGrey);
    }
    for (int r = 0; r <= boardRows; r++) {
        const double y = rowY(r);
        drawLine(canvas, {boardX(boardTopLeft, y), y}, {boardX(boardTopRight, y), y}, lightGrey);
    }
}

// A block turned by `angle` degrees, as it tumbles down.
void drawTumblingBlock(Canvas& canvas, double cx, double cy, double size, double angle, int colour) {
    const Shade shade = blockShade(colour);
    const double a = angle * M_PI / 180;
    // Turns a point given relative to the block's centre; as y grows downward, a positive angle
    // turns it clockwise.
    auto corner = [&](double u, double v) {
        return Point{cx + u * std::cos(a) - v * std::sin(a), cy + u * std::sin(a) + v * std::cos(a)};
    };
    const double h = size / 2;
    const double d = size * 0.22;  // depth of the side faces
    std::vector<Point> front = {corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h)};
    std::vector<Point> back = front;
    // The depth always runs up and to the right, unturned by the angle. The top and right faces
    // therefore show only for angles between -45 and 45 degrees; beyond that another side would
    // need painting.
    for (Point& p : back) p = {p.x + d, p.y - d};
    fillPolygon(canvas, {front[0], back[0], back[1], back[2], front[2], front[1]}, shade.dark);
    fillPolygon(canvas, {front[0], back[0], back[1], front[1]}, shade.light);
    fillPolygon(canvas, {front[1], back[1], back[2], front[2]}, shade.dark);
    fillPolygon(canvas, front, shade.face);
    drawLine(canvas, front[0], front[1], shade.light);
    drawLine(canvas, front[0], front[3], shade.light);
    for (size_t i = 0; i < 4; i++) drawLine(canvas, front[i], front[(i + 1) % 4], black);
    // back[3] lies behind the front face, so no edge is drawn to it.
    drawLine(canvas, front[0], back[0], black);
    drawLine(canvas, front[1], back[1], black);
    drawLine(canvas, front[2], back[2], black);
    drawLine(canvas, back[0], back[1], black);
    drawLine(canvas, back[1], back[2], black);
}

// A panel's bezel: a raised metal frame around the plain blue inside.
void drawPanel(Canvas& canvas, const Rect& panel) {
    const int w = 6;
    // Its shadow on the board.
    for (int y = panel.y1 - w + 6; y <= panel.y2 + w + 5; y++) {
        // The checkered shadow spans the whole shifted frame, but the frame painted next covers
        // all except 5 pixels at the right and bottom. Painting it later would speckle the panel.
        for (int x = panel.x1 - w + 6; x <= panel.x2 + w + 5; x++) {
            if ((x + y) % 2 == 0) plot(canvas, x, y, black);
        }
    }
    fillRect(canvas, panel.x1 - w, panel.y1 - w, panel.x2 + w, panel.y2 + w, lightGrey);
    drawRect(canvas, panel.x1 - w, panel.y1 - w, panel.x2 + w, panel.y2 + w, black);
    bevelRect(canvas, panel.x1 - w + 1, panel.y1 - w + 1, panel.x2 + w - 1, panel.y2 + w - 1, white, darkGrey, 2);
    // White and dark grey change places against the outer bevel, so the frame drops again toward
    // the inside.
    bevelRect(canvas, panel.x1 - 2, panel.y1 - 2, panel.x2 + 2, panel.y2 + 2, darkGrey, white, 1);
    drawRect(canvas, panel.x1 - 1, panel.y1 - 1, panel.x2 + 1, panel.y2 + 1, black);
    fillRect(canvas, panel.x1, panel.y1, panel.x2, panel.y2, blue);
}

void drawTitleLogo(Canvas& canvas) {
    LogoStyle style;
    style.dotWidth = 11;
    style.dotHeight = 13;
    style.gap = 10;
    style.depth = 8;
    // One tilt for each of the eight letters.
    style.tilt = {-5, 3, -2, 6, -4, 2, -6, 4};
    style.face = {white, yellow, yellow, lightRed, red};
    style.rim = white;
    style.shade = brown;
    style.side = red;
    style.sideDark = black;
    style.outline = black;
    // Measured once the style is complete, because the width is worked out from it.
    const int width = logoWidth("TILTBLOX", style);
    drawLogo(canvas, "TILTBLOX", (canvasWidth - width) / 2, 10, style);
}

void drawSubtitle(Canvas& canvas) {
    const std::string text = "CATCH THEM - STACK THEM - CUBE THEM";
    const int width = smallTextWidth(text, 2, 2);
    const int x = (canvasWidth - width) / 2;
    // The black copy, one pixel right and down, must come first to lie under the cyan text as its
    // shadow.
    drawSmallText(canvas, text, x + 1, 117, 2, 1, 2, black);
    drawSmallText(canvas, text, x, 116, 2, 1, 2, lightCyan);
}

}  // namespace

void drawTitlePicture(Canvas& canvas) {
    // The sky writes every pixel, so it has to come first. The panels follow the board and cover
    // part of its blocks, which keeps their insides plain blue.
    drawSky(canvas);
    drawBoard(canvas);
    drawTumblingBlock(canvas, 44, 132, 24, 18, red);
    drawTumblingBlock(canvas, 604, 128, 22, -24, lightBlue);
    drawTumblingBlock(canvas, 78, 166, 16, -12, yellow);
    drawTumblingBlock(canvas, 616, 188, 16, 30, lightMagenta);
    drawPanel(canvas, sidePanel);
    drawPanel(canvas, mainPanel);
    drawTitleLogo(canvas);
    drawSubtitle(canvas);
}

}  // namespace tiltblox::art
