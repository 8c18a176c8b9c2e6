// catcher.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void serviceInput() {}
int skipFullLanesLeft() { return 0; }
int skipFullLanesRight() { return 0; }
void drawHeldBlock() {}
}  // namespace tiltblox
