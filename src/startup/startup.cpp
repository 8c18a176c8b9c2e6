// startup.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
int programEntry() { return 0; }
void setUpEntry() {}
}  // namespace tiltblox
