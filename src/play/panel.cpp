// panel.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void drawStatusPanel() {}
void countCube() {}
void drawNextBonus() {}
}  // namespace tiltblox
