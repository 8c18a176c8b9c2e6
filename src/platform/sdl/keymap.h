// keymap.h - SDL key presses turned into the PC keyboard's codes (character, set-1 scan code).
#pragma once

#include <SDL_keyboard.h>

#include "platform/platform.h"

namespace tiltblox::sdl {

// The codes the PC keyboard buffer would hold for this press, as the BIOS gives them with a
// US layout (the enhanced keyboard's grey keys already with character 0). Letters follow the
// key's SDL key code, so another layout's letters land where that layout puts them; all other
// keys follow their physical position. False for keys that put nothing into the buffer
// (modifiers on their own, lock keys, combinations the PC does not know).
bool translateKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mods, KeyPress& key);

// Alt+Enter switches the window between full screen and a window; it never reaches the game.
bool isFullScreenToggle(SDL_Scancode scancode, Uint16 mods);

}  // namespace tiltblox::sdl
