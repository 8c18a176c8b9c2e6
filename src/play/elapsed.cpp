// elapsed.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void ELAPSED(const std::string& start, const std::string& finish, std::string& result) {}
}  // namespace tiltblox
