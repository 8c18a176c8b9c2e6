// savegame.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void saveGame() {}
void offerSavedGame() {}
}  // namespace tiltblox
