// levelend.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void levelEnd() {}
void computeQuota() {}
void clearGrid() {}
void tallyBonus() {}
}  // namespace tiltblox
