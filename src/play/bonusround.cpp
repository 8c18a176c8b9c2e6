// bonusround.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void announceBonusRound() {}
}  // namespace tiltblox
