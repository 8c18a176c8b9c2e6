// quit.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void confirmQuit() {}
[[noreturn]] void exitProgram() { for (;;) {} }
}  // namespace tiltblox
