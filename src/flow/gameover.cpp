// gameover.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
[[noreturn]] void askAnotherGame() { for (;;) {} }
}  // namespace tiltblox
