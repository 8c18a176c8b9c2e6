// logo.h - the TILTBLOX lettering: big chunky capitals (2-dot strokes on a 7-dot grid) with chamfered corners, a dithered
// face, a lit rim and an extruded body, each letter tipped at its own angle.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace tiltblox::art {

struct LogoStyle {
    int dotWidth;             // one dot of the bold capitals, in pixels
    int dotHeight;
    int gap;                  // pixels between letters
    int depth;                // how far the body stands out, down and to the right
    std::vector<double> tilt;  // degrees each letter is turned, cycled over the letters
    std::vector<int> face;     // face colours from the top of a letter to its foot
    int rim;                  // lit rim along the upper left edges
    int shade;                // dark rim along the lower right edges
    int side;                 // the extruded body, near ...
    int sideDark;             // ... and far
    int outline;
};

int logoWidth(const std::string& text, const LogoStyle& style);
int logoHeight(const LogoStyle& style);

// Draws the text with the top-left corner of its first letter at (x, y).
void drawLogo(Canvas& canvas, const std::string& text, int x, int y, const LogoStyle& style);

}  // namespace tiltblox::art
