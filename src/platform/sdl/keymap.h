// keymap.h - SDL's key events in the terms of the PC key codes: the key's place, its letter, the modifiers.
#pragma once

#include <SDL_keyboard.h>

#include "platform/shared/pckeys.h"

namespace tiltblox::sdl {

// SDL's scan codes are the USB keyboard usages, as PhysicalKey is.
PhysicalKey physicalKey(SDL_Scancode scancode);
// The lower-case letter the player's layout puts on the key, or 0.
int layoutLetter(SDL_Keycode keycode);
// SDL's modifier state as keyMod bits.
unsigned keyMods(Uint16 mods);

}  // namespace tiltblox::sdl
