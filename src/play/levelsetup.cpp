// levelsetup.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void levelSetUp() {}
void placeObstacles() {}
}  // namespace tiltblox
