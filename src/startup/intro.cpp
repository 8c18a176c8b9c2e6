// intro.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void typeIntro() {}
void titlePrompt() {}
}  // namespace tiltblox
