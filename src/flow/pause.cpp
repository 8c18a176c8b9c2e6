// pause.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void pauseGame() {}
void toggleSound() {}
}  // namespace tiltblox
