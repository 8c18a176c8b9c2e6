// canvas.cpp - pixels, lines, polygons, fills, bevels, dithers and lettering for the pictures.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/platform.h"

namespace tiltblox::art {

namespace {

// The 4 x 4 ordered-dither thresholds.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The small capitals, 5 columns by 7 rows, one string per row, '#' for ink.
struct SmallGlyph {
    char code;
    // Seven rows are read and five characters in each, so an entry that is shorter in either
    // direction would be read past its end.
    const char* rows[7];
};

// Holds only capitals, digits and a few marks. A blank or a small letter has no entry, so
// findSmallGlyph returns null for it and callers must allow for that.
constexpr SmallGlyph smallGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
};

const SmallGlyph* findSmallGlyph(char code) {
    for (const SmallGlyph& glyph : smallGlyphs) {
        if (glyph.code == code) return &glyph;
    }
    return nullptr;
}

// Even-odd spans of a polygon on the row through y + 0.5, as [from, to) in pixel centres.
std::vector<std::pair<int, int>> polygonSpans(const std::vector<Point>& corners, int y) {
    // Collects the x positions where the row's centre line cuts the edges, sorts them and pairs
    // them off: inside lies between the first and second, the third and fourth, and so on. An
    // empty polygon skips the loop, so the remainder by n is never taken with n = 0.
    std::vector<double> crossings;
    const double cy = y + 0.5;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; i++) {
        const Point a = corners[i];
        const Point b = corners[(i + 1) % n];
        // An edge counts from its upper end up to, but not including, its lower end. A corner
        // lying exactly on the centre line is therefore counted once where the outline passes
        // through, and crossings stay even in number. Level edges never match, which also keeps
        // b.y - a.y below from being zero.
        if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<std::pair<int, int>> spans;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Pixel x has its centre at x + 0.5, so this is the first pixel whose centre is at or
        // right of the crossing. Crossings at 2.0 and 5.0 give from = 2 and to = 5, filling pixels
        // 2, 3 and 4. Polygons sharing an edge neither overlap nor leave a gap along it.
        const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
        const int to = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
        if (to > from) spans.emplace_back(from, to);
    }
    return spans;
}

}  // namespace

Shade blockShade(int colour) {
    // The face is the colour passed in, whichever case applies; only the light and dark partners
    // are chosen here. A colour without its own case gets white and black.
    switch (colour) {
        case red: return {lightRed, red, black};
        case lightBlue: return {lightCyan, lightBlue, blue};
        case green: return {lightGreen, green, black};
        case lightMagenta: return {white, lightMagenta, magenta};
        case yellow: return {white, yellow, brown};
        default: return {white, colour, black};
    }
}

bool insideCanvas(int x, int y) { return x >= 0 && x < canvasWidth && y >= 0 && y < canvasHeight; }

int pixelAt(const Canvas& canvas, int x, int y) {
    // A stored colour is 0 to 15, so -1 matches none of them, and callers can test neighbours
    // across the page edge without a bounds check of their own.
    if (!insideCanvas(x, y)) return -1;
    return canvas.pixels[y * canvasWidth + x];
}

void plot(Canvas& canvas, int x, int y, int colour) {
    // The drawing routines here rely on this clipping, so shapes may hang over the page edges. The
    // mask keeps stored values within 0 to 15: colour 17 is stored as 1.
    if (insideCanvas(x, y)) canvas.pixels[y * canvasWidth + x] = static_cast<uint8_t>(colour & 15);
}

int ditherColour(int x, int y, const Dither& dither) {
    // Each threshold 0 to 15 occurs once, so `level` of every 16 pixels get b; level 8 makes a
    // checkerboard. The pattern is tied to page coordinates, not to the shape, so neighbouring
    // areas with the same dither join without a seam.
    return bayer[y & 3][x & 3] < dither.level ? dither.b : dither.a;
}

void plotDither(Canvas& canvas, int x, int y, const Dither& dither) {
    plot(canvas, x, y, ditherColour(x, y, dither));
}

void fillRect(Canvas& canvas, int x1, int y1, int x2, int y2, int colour) {
    // Corners may come in any order and both are included, so equal corners paint one pixel.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) plot(canvas, x, y, colour);
    }
}

void fillRectDither(Canvas& canvas, int x1, int y1, int x2, int y2, const Dither& dither) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); x++) plotDither(canvas, x, y, dither);
    }
}

void drawRect(Canvas& canvas, int x1, int y1, int x2, int y2, int colour) {
    hline(canvas, x1, x2, y1, colour);
    hline(canvas, x1, x2, y2, colour);
    vline(canvas, x1, y1, y2, colour);
    vline(canvas, x2, y1, y2, colour);
}

void hline(Canvas& canvas, int x1, int x2, int y, int colour) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); x++) plot(canvas, x, y, colour);
}

void vline(Canvas& canvas, int x, int y1, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) plot(canvas, x, y, colour);
}

std::vector<Point> drawLine(Canvas& canvas, Point from, Point to, int colour) {
    std::vector<Point> set;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // Stepping along the longer axis gives one pixel per row or per column, without holes. A tie
    // goes to the row branch.
    if (std::fabs(dy) >= std::fabs(dx)) {
        const int y1 = static_cast<int>(std::lround(std::min(from.y, to.y)));
        const int y2 = static_cast<int>(std::lround(std::max(from.y, to.y)));
        for (int y = y1; y <= y2; y++) {
            // With dy = 0 this branch is reached only when both ends coincide; t = 0 then avoids
            // dividing zero by zero and one pixel is drawn.
            const double t = dy == 0 ? 0 : (y - from.y) / dy;
            const int x = static_cast<int>(std::lround(from.x + t * dx));
            plot(canvas, x, y, colour);
            // Points are recorded even where plot clips them, and they run by rising y, or rising
            // x in the other branch, whichever end was given first.
            set.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
    } else {
        const int x1 = static_cast<int>(std::lround(std::min(from.x, to.x)));
        const int x2 = static_cast<int>(std::lround(std::max(from.x, to.x)));
        const double yLow = std::min(from.y, to.y);
        const double yHigh = std::max(from.y, to.y);
        for (int x = x1; x <= x2; x++) {
            const double t = (x - from.x) / dx;
            // Rounding the ends can start or finish the loop up to half a pixel beyond the line,
            // putting t slightly outside 0 to 1; from.x = 0.4 starts at x = 0, for instance. The
            // clamp keeps y between the two ends.
            const double y = std::clamp(from.y + t * dy, yLow, yHigh);
            const int iy = static_cast<int>(std::lround(y));
            plot(canvas, x, iy, colour);
            set.push_back({static_cast<double>(x), static_cast<double>(iy)});
        }
    }
    return set;
}

void fillPolygon(Canvas& canvas, const std::vector<Point>& corners, int colour) {
    for (int y = 0; y < canvasHeight; y++) {
        for (const auto& [from, to] : polygonSpans(corners, y)) {
            for (int x = from; x < to; x++) plot(canvas, x, y, colour);
        }
    }
}

void fillPolygonDither(Canvas& canvas, const std::vector<Point>& corners, const Dither& dither) {
    for (int y = 0; y < canvasHeight; y++) {
        for (const auto& [from, to] : polygonSpans(corners, y)) {
            for (int x = from; x < to; x++) plotDither(canvas, x, y, dither);
        }
    }
}

int floodFill(Canvas& canvas, int x, int y, int fillColour, int borderColour) {
    if (!insideCanvas(x, y) || pixelAt(canvas, x, y) == borderColour) return 0;
    // Visited pixels are marked here and painted only after the walk, so the fill's own paint
    // can't be mistaken for the border, and filling an area with the colour it already has still
    // ends and still counts.
    std::vector<uint8_t> seen(canvas.pixels.size(), 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    int count = 0;
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (!insideCanvas(px, py)) continue;
        const size_t at = static_cast<size_t>(py) * canvasWidth + px;
        // A pixel can be pushed by several neighbours; this test lets it through once, which keeps
        // the count right and ends the loop. Any colour but the border is walked over and
        // repainted.
        if (seen[at] || canvas.pixels[at] == borderColour) continue;
        seen[at] = 1;
        count++;
        stack.push_back({px + 1, py});
        stack.push_back({px - 1, py});
        stack.push_back({px, py + 1});
        stack.push_back({px, py - 1});
    }
    for (size_t at = 0; at < seen.size(); at++) {
        if (seen[at]) canvas.pixels[at] = static_cast<uint8_t>(fillColour & 15);
    }
    return count;
}

void bevelRect(Canvas& canvas, int x1, int y1, int x2, int y2, int light, int dark, int width) {
    for (int k = 0; k < width; k++) {
        // Ring k lies k pixels inside the box. The dark sides are drawn after the light ones and
        // take the lower left corner, while the right side starts one row down to leave the upper
        // right corner light.
        hline(canvas, x1 + k, x2 - k, y1 + k, light);
        vline(canvas, x1 + k, y1 + k, y2 - k, light);
        hline(canvas, x1 + k, x2 - k, y2 - k, dark);
        vline(canvas, x2 - k, y1 + k + 1, y2 - k, dark);
    }
}

void drawText(Canvas& canvas, const std::string& text, int x, int y, int foreground,
              int background) {
    for (size_t i = 0; i < text.size(); i++) {
        // Where char is signed, codes above 127 would be negative indexes without this cast.
        const uint8_t code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < 14; row++) {
            for (int k = 0; k < 8; k++) {
                // The highest bit is the leftmost column: a row byte of 0x41 inks columns 1 and 7.
                const bool ink = (font8x14[code][row] >> (7 - k)) & 1;
                const int px = x + 8 * static_cast<int>(i) + k;
                if (ink) {
                    plot(canvas, px, y + row, foreground);
                } else if (background >= 0) {
                    plot(canvas, px, y + row, background);
                }
            }
        }
    }
}

int textWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

bool smallGlyphDot(char code, int column, int row) {
    const SmallGlyph* glyph = findSmallGlyph(code);
    if (glyph == nullptr || column < 0 || column > 4 || row < 0 || row > 6) return false;
    return glyph->rows[row][column] == '#';
}

int smallTextWidth(const std::string& text, int sx, int gap) {
    int width = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // The advance must match drawSmallText, or centred text shifts. A character without a
        // glyph still takes 5 columns, and no gap follows the last one. "A B" with sx = 2 and gap
        // = 3 gives 10 + 3 + 6 + 3 + 10 = 32.
        width += (text[i] == ' ' ? 3 : 5) * sx;
        if (i + 1 < text.size()) width += gap;
    }
    return width;
}

int drawSmallText(Canvas& canvas, const std::string& text, int x, int y, int sx, int sy, int gap,
                  int colour) {
    int left = x;
    for (size_t i = 0; i < text.size(); i++) {
        const SmallGlyph* glyph = findSmallGlyph(text[i]);
        if (glyph != nullptr) {
            for (int row = 0; row < 7; row++) {
                for (int k = 0; k < 5; k++) {
                    if (glyph->rows[row][k] == '#') {
                        // Each dot becomes a block of sx by sy pixels. fillRect includes its far
                        // corner, hence the - 1, and both scales must be at least 1.
                        fillRect(canvas, left + k * sx, y + row * sy, left + k * sx + sx - 1,
                                 y + row * sy + sy - 1, colour);
                    }
                }
            }
        }
        left += (text[i] == ' ' ? 3 : 5) * sx;
        if (i + 1 < text.size()) left += gap;
    }
    return left - x;
}

void copyRect(const Canvas& from, int x1, int y1, int x2, int y2, Canvas& to, int x, int y) {
    // Both corners are included but, unlike in fillRect, must be in order: with x1 > x2 or y1 > y2
    // nothing is copied.
    for (int row = y1; row <= y2; row++) {
        for (int column = x1; column <= x2; column++) {
            plot(to, x + column - x1, y + row - y1, pixelAt(from, column, row));
        }
    }
}

}  // namespace tiltblox::art
