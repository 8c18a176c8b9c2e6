// gamestate.cpp - the one global game-state record, the field tables and the sprite set.
#include "game.h"

namespace tiltblox {

GameState game;
FieldTables tables;
SpriteSet sprites;

void resetGameState() {
    game = GameState{};
    tables = FieldTables{};
    sprites = SpriteSet{};
}

}  // namespace tiltblox
