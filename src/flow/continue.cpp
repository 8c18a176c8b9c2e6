// continue.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void continueOffer() {}
}  // namespace tiltblox
