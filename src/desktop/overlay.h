// overlay.h - the help card, the volume level and short notices over the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiltblox::sdl {

// What the window shows over the picture, never on the pages: the key help card, the volume
// level, a short notice, and the controller's initials choice. Drawn in EGA colours into the
// window's copy of the picture, so that it is scaled like the picture.
void overlayShowCard(bool shown);
bool overlayCardShown();
void overlayShowLevel(int volume);            // for a moment
void overlayShowNotice(const std::string& text);  // for a moment
// The picture with whatever is over it now, in `out` (640 x 350); returns `picture` itself
// when nothing is over it.
const uint8_t* overlayCompose(const uint8_t* picture, std::vector<uint8_t>& out);
bool overlayChanged();          // the next frame would look different from the last composed
uint64_t overlayNextChangeMs();  // SDL_GetTicks64() when something goes away; UINT64_MAX: none

}  // namespace tiltblox::sdl
