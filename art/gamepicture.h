// gamepicture.h - the game picture: play field, status background and sprite sheet.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "field.h"

namespace tiltblox::art {

// The bin cell images of the sprite sheet, in the order the game captures them.
enum class CellKind { red, lightBlue, green, lightMagenta, yellow, empty, obstacle, marker };

void drawCellImage(Canvas& canvas, int x, int y, CellKind kind);
void drawCatcher(Canvas& canvas, int x, int y);
void drawHeldBlock(Canvas& canvas, int x, int y, int colour);

void drawGamePicture(Canvas& canvas);

// Checks the play field against the points the game paints and probes: every cell closed
// by light grey, white inside, holding its own points and no other. One line per fault.
std::vector<std::string> checkGamePicture(const Canvas& canvas);

}  // namespace tiltblox::art
