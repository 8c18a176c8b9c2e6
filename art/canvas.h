// canvas.h - the picture generator's drawing toolkit: a 640 x 350 page of colour indexes
// and the lines, polygons, bevels, dithers and lettering the two pictures are drawn with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiltblox::art {

constexpr int canvasWidth = 640;
constexpr int canvasHeight = 350;

// EGA colour numbers, as the pictures use them.
enum : uint8_t {
    black = 0,
    blue = 1,
    green = 2,
    cyan = 3,
    red = 4,
    magenta = 5,
    brown = 6,
    lightGrey = 7,
    darkGrey = 8,
    lightBlue = 9,
    lightGreen = 10,
    lightCyan = 11,
    lightRed = 12,
    lightMagenta = 13,
    yellow = 14,
    white = 15,
};

struct Canvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(canvasWidth * canvasHeight, 0);
};

struct Point {
    double x;
    double y;
};

// A two-colour ordered dither: level 0 is all `a`, level 16 all `b`.
struct Dither {
    int a;
    int b;
    int level;
};

// A block colour with the lighter and darker colours its bevel is drawn in.
struct Shade {
    int light;
    int face;
    int dark;
};
Shade blockShade(int colour);

bool insideCanvas(int x, int y);
int pixelAt(const Canvas& canvas, int x, int y);  // -1 outside
void plot(Canvas& canvas, int x, int y, int colour);
void plotDither(Canvas& canvas, int x, int y, const Dither& dither);
int ditherColour(int x, int y, const Dither& dither);

void fillRect(Canvas& canvas, int x1, int y1, int x2, int y2, int colour);
void fillRectDither(Canvas& canvas, int x1, int y1, int x2, int y2, const Dither& dither);
void drawRect(Canvas& canvas, int x1, int y1, int x2, int y2, int colour);
void hline(Canvas& canvas, int x1, int x2, int y, int colour);
void vline(Canvas& canvas, int x, int y1, int y2, int colour);

// A one-pixel line stepped along its longer axis: 8-connected, so a 4-connected fill
// never slips through it. Returns the pixels it set.
std::vector<Point> drawLine(Canvas& canvas, Point from, Point to, int colour);

// Fills the pixels whose centres lie inside the polygon (even-odd rule).
void fillPolygon(Canvas& canvas, const std::vector<Point>& corners, int colour);
void fillPolygonDither(Canvas& canvas, const std::vector<Point>& corners, const Dither& dither);

// 4-connected fill bounded by the border colour and the canvas edges; returns the count.
int floodFill(Canvas& canvas, int x, int y, int fillColour, int borderColour);

// A raised (or, with the colours swapped, sunken) frame `width` pixels wide inside the box.
void bevelRect(Canvas& canvas, int x1, int y1, int x2, int y2, int light, int dark, int width);

// Text in the 8 x 14 font; background -1 leaves the page showing through.
void drawText(Canvas& canvas, const std::string& text, int x, int y, int foreground,
              int background);
int textWidth(const std::string& text);

// The small 5 x 7 capitals and digits, scaled by sx, sy; letters `gap` pixels apart
// (a blank is 3 columns wide). Returns the width drawn.
int drawSmallText(Canvas& canvas, const std::string& text, int x, int y, int sx, int sy, int gap,
                  int colour);
int smallTextWidth(const std::string& text, int sx, int gap);
bool smallGlyphDot(char code, int column, int row);  // column 0..4, row 0..6

// Copies a rectangle from one canvas to another place (or canvas).
void copyRect(const Canvas& from, int x1, int y1, int x2, int y2, Canvas& to, int x, int y);

}  // namespace tiltblox::art
