// logo.cpp - big bevelled lettering: each bold capital is blown up into a mask
// with chamfered corners, turned by its tilt, extruded, outlined, and shaded with dithers.
#include "logo.h"

#include <algorithm>
#include <cmath>

namespace tiltblox::art {

namespace {

// Turns text into bevelled letters in two stages. faceMask places, tilts and rasterises each glyph
// into a canvas-sized grid of letter numbers, then drawLogo paints from that grid: extruded body,
// outline, and last the face with its rims. The glyph helpers treat everything off the dot grid as
// blank, which lets letterInk chamfer a letter's outer edges. letterAdvance serves both drawing
// and logoWidth, so measured and drawn spacing agree.
constexpr int glyphRows = 7;

// The bold capitals, 7 dots high, strokes two dots wide.
struct LogoGlyph {
    char code;
    // Rows of one glyph must be equally long, since glyphColumns reads the width from the first
    // row alone.
    const char* rows[glyphRows];
};

constexpr LogoGlyph logoGlyphs[] = {
    {'T', {"######", "######", "..##..", "..##..", "..##..", "..##..", "..##.."}},
    {'I', {"##", "##", "##", "##", "##", "##", "##"}},
    {'L', {"##....", "##....", "##....", "##....", "##....", "######", "######"}},
    {'B', {"#####.", "######", "##..##", "#####.", "##..##", "######", "#####."}},
    {'O', {".####.", "######", "##..##", "##..##", "##..##", "######", ".####."}},
    {'X', {"##..##", "##..##", ".####.", "..##..", ".####.", "##..##", "##..##"}},
};

const LogoGlyph* findLogoGlyph(char code) {
    for (const LogoGlyph& glyph : logoGlyphs) {
        if (glyph.code == code) return &glyph;
    }
    return nullptr;
}

// A character without a glyph, such as a space, still takes three dots, though faceMask draws
// nothing for it.
int glyphColumns(char code) {
    const LogoGlyph* glyph = findLogoGlyph(code);
    return glyph == nullptr ? 3 : static_cast<int>(std::string(glyph->rows[0]).size());
}

bool glyphDot(const LogoGlyph& glyph, int column, int row) {
    if (row < 0 || row >= glyphRows || column < 0) return false;
    const std::string line = glyph.rows[row];
    return column < static_cast<int>(line.size()) && line[column] == '#';
}

// Whether the point (u, v) of the letter's own plane, in dots, is ink: the dots of the
// glyph with their outer corners cut at 45 degrees and the inner corners filled.
bool letterInk(const LogoGlyph& glyph, double u, double v) {
    const int i = static_cast<int>(std::floor(u));
    const int j = static_cast<int>(std::floor(v));
    const double fu = u - i;
    const double fv = v - j;
    auto dot = [&glyph](int column, int row) { return glyphDot(glyph, column, row); };
    // Measured in dots from a corner along both sides: in the top-left dot of T, fu = 0.2 and fv =
    // 0.2 sum to 0.4 and are cut away, while 0.3 and 0.2 sum to 0.5 and stay ink.
    constexpr double cut = 0.45;
    if (dot(i, j)) {
        const bool up = dot(i, j - 1), down = dot(i, j + 1), left = dot(i - 1, j), right = dot(i + 1, j);
        if (!up && !left && fu + fv < cut) return false;
        if (!up && !right && (1 - fu) + fv < cut) return false;
        if (!down && !left && fu + (1 - fv) < cut) return false;
        if (!down && !right && (1 - fu) + (1 - fv) < cut) return false;
        return true;
    }
    // A blank dot between two diagonal neighbours gets a small filled corner, so strokes
    // that step diagonally stay joined.
    if (dot(i - 1, j) && dot(i, j - 1) && !dot(i - 1, j - 1) && fu + fv < cut) return true;
    if (dot(i + 1, j) && dot(i, j - 1) && !dot(i + 1, j - 1) && (1 - fu) + fv < cut) return true;
    if (dot(i - 1, j) && dot(i, j + 1) && !dot(i - 1, j + 1) && fu + (1 - fv) < cut) return true;
    if (dot(i + 1, j) && dot(i, j + 1) && !dot(i + 1, j + 1) && (1 - fu) + (1 - fv) < cut) return true;
    // The same fill when the diagonal dot is ink too: the inside of an elbow, as where the stem of
    // L meets its foot.
    if (dot(i - 1, j - 1) && dot(i, j - 1) && dot(i - 1, j) && fu + fv < cut) return true;
    if (dot(i + 1, j - 1) && dot(i, j - 1) && dot(i + 1, j) && (1 - fu) + fv < cut) return true;
    if (dot(i - 1, j + 1) && dot(i, j + 1) && dot(i - 1, j) && fu + (1 - fv) < cut) return true;
    if (dot(i + 1, j + 1) && dot(i, j + 1) && dot(i + 1, j) && (1 - fu) + (1 - fv) < cut) return true;
    return false;
}

// Letters that leave room above or below their right side let the next one closer.
int kerning(char code, char next, const LogoStyle& style) {
    if (code == 'L' && (next == 'T' || next == 'O')) return -style.dotWidth;
    return 0;
}

// Distance from the left edge of letter n to that of the next. With 4-pixel dots and a gap of 2, L
// before T gives 6 * 4 + 2 - 4 = 22; the last letter is paired with a blank and gets no kerning.
int letterAdvance(const std::string& text, size_t n, const LogoStyle& style) {
    const char next = n + 1 < text.size() ? text[n + 1] : ' ';
    return glyphColumns(text[n]) * style.dotWidth + style.gap + kerning(text[n], next, style);
}

// The face mask of the whole text on a canvas-sized grid: 0 outside, letter index + 1 inside.
std::vector<int> faceMask(const std::string& text, int x, int y, const LogoStyle& style) {
    std::vector<int> mask(canvasWidth * canvasHeight, 0);
    const double height = glyphRows * style.dotHeight;
    int left = x;
    for (size_t n = 0; n < text.size(); n++) {
        const char code = text[n];
        const LogoGlyph* glyph = findLogoGlyph(code);
        const double width = glyphColumns(code) * style.dotWidth;
        if (glyph != nullptr) {
            // An empty tilt list leaves the letters upright. As y runs downwards, a positive angle
            // turns a letter clockwise.
            const double angle = style.tilt.empty() ? 0 : style.tilt[n % style.tilt.size()] * M_PI / 180;
            const double cx = left + width / 2;
            const double cy = y + height / 2;
            const double c = std::cos(angle), s = std::sin(angle);
            // Half the diagonal covers the glyph at any angle; the 2 extra pixels absorb the
            // rounding of the centre.
            const int reach = static_cast<int>(std::hypot(width, height) / 2) + 2;
            for (int py = static_cast<int>(cy) - reach; py <= static_cast<int>(cy) + reach; py++) {
                for (int px = static_cast<int>(cx) - reach; px <= static_cast<int>(cx) + reach; px++) {
                    if (!insideCanvas(px, py)) continue;
                    // Back into the letter's own plane.
                    const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
                    // Looking up each canvas pixel in the glyph, instead of turning dots forward,
                    // leaves no holes in a tilted letter.
                    const double u = (c * dx + s * dy + width / 2) / style.dotWidth;
                    const double v = (-s * dx + c * dy + height / 2) / style.dotHeight;
                    if (u < 0 || v < 0 || u >= glyphColumns(code) || v >= glyphRows) continue;
                    if (letterInk(*glyph, u, v)) mask[py * canvasWidth + px] = static_cast<int>(n) + 1;
                }
            }
        }
        left += letterAdvance(text, n, style);
    }
    return mask;
}

bool maskAt(const std::vector<int>& mask, int x, int y) {
    return insideCanvas(x, y) && mask[y * canvasWidth + x] != 0;
}

// The face colour at a height t (0 top .. 1 foot) through the style's colour ramp.
int faceColour(int x, int y, double t, const LogoStyle& style) {
    const int steps = static_cast<int>(style.face.size()) - 1;
    if (steps <= 0) return style.face.empty() ? white : style.face[0];
    const double at = std::clamp(t, 0.0, 1.0) * steps;
    // With three colours and t = 0.75, at is 1.5, so k = 1 and level = 8, halfway between the
    // second and third. The cap on k keeps face[k + 1] in range at t = 1, where level becomes 16.
    const int k = std::min(static_cast<int>(at), steps - 1);
    const int level = static_cast<int>(std::lround((at - k) * 16));
    return ditherColour(x, y, {style.face[k], style.face[k + 1], level});
}

}  // namespace

int logoWidth(const std::string& text, const LogoStyle& style) {
    int width = 0;
    // Each advance includes a gap, so the one after the last letter is taken off below. The
    // outline and the corners of turned letters are not counted.
    for (size_t n = 0; n < text.size(); n++) width += letterAdvance(text, n, style);
    return width - style.gap + style.depth;
}

int logoHeight(const LogoStyle& style) { return glyphRows * style.dotHeight + style.depth; }

void drawLogo(Canvas& canvas, const std::string& text, int x, int y, const LogoStyle& style) {
    const std::vector<int> mask = faceMask(text, x, y, style);
    std::vector<uint8_t> body(mask.size(), 0);  // face or extrusion
    int top = canvasHeight, bottom = 0;
    for (int py = 0; py < canvasHeight; py++) {
        for (int px = 0; px < canvasWidth; px++) {
            if (maskAt(mask, px, py)) {
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    }
    // The extruded body, far layers first.
    for (int d = style.depth; d >= 1; d--) {
        // Nearer layers overwrite farther ones; at depth 4 the level falls from 12 at d = 4 to 0
        // at d = 1.
        const int level = 16 * (d - 1) / std::max(1, style.depth);
        for (int py = 0; py < canvasHeight; py++) {
            for (int px = 0; px < canvasWidth; px++) {
                if (!maskAt(mask, px - d, py - d)) continue;
                plot(canvas, px, py, ditherColour(px, py, {style.side, style.sideDark, level}));
                body[py * canvasWidth + px] = 1;
            }
        }
    }
    // The face has to count as body before the outline is traced, or the upper left edges would
    // get none.
    for (int py = 0; py < canvasHeight; py++) {
        for (int px = 0; px < canvasWidth; px++) {
            if (maskAt(mask, px, py)) body[py * canvasWidth + px] = 1;
        }
    }
    // The outline round face and body.
    for (int py = 0; py < canvasHeight; py++) {
        for (int px = 0; px < canvasWidth; px++) {
            // The loop reads body without adding to it, so the outline stays one pixel wide.
            if (body[py * canvasWidth + px]) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; dy++) {
                for (int dx = -1; dx <= 1 && !touches; dx++) {
                    const int qx = px + dx, qy = py + dy;
                    touches = insideCanvas(qx, qy) && body[qy * canvasWidth + qx];
                }
            }
            if (touches) plot(canvas, px, py, style.outline);
        }
    }
    // The face, with its rims.
    const double span = std::max(1, bottom - top);
    for (int py = 0; py < canvasHeight; py++) {
        for (int px = 0; px < canvasWidth; px++) {
            const int letter = maskAt(mask, px, py) ? mask[py * canvasWidth + px] : 0;
            if (letter == 0) continue;
            // Pixels of another letter count as outside, so rims also separate letters that touch.
            auto same = [&](int qx, int qy) { return maskAt(mask, qx, qy) && mask[qy * canvasWidth + qx] == letter; };
            int colour = faceColour(px, py, (py - top) / span, style);
            // Shade is tested first, so a pixel lying on both kinds of edge turns dark.
            if (!same(px + 1, py + 1) || !same(px + 1, py) || !same(px, py + 1)) {
                colour = style.shade;
            } else if (!same(px - 1, py - 1) || !same(px - 1, py) || !same(px, py - 1)) {
                colour = style.rim;
            }
            plot(canvas, px, py, colour);
        }
    }
}

}  // namespace tiltblox::art
