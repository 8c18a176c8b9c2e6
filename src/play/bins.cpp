// bins.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void dropIntoBin() {}
void findCubes() {}
void removeCubes() {}
void updateLaneFull() {}
}  // namespace tiltblox
