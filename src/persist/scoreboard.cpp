// scoreboard.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void showScoreBoard() {}
void enterInitials() {}
void scramble(std::string& text, const std::string& key) {}
}  // namespace tiltblox
