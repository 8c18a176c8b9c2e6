// geometry.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void computeBinX() {}
void computeBinY() {}
void fillGeometryTables() {}
}  // namespace tiltblox
