// bonussquares.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
bool levelHasBonusSquares() { return 0; }
void placeBonusSquares() {}
void drawBonusSquares() {}
void checkBonusSquares() {}
}  // namespace tiltblox
