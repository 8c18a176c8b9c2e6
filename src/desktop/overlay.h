// overlay.h - the help card, the volume level and short notices over the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiltblox::desktop {

// What the window shows over the picture, never on the pages: the key help card, the volume
// level, a short notice, and the controller's initials choice. Drawn in EGA colours into the
// window's copy of the picture, so that it is scaled like the picture.
//
// Its clock is the caller's, in PC timer counts (the machine's clock, which runs on while the
// game stands still); `picked` is the character a controller types next at the initials entry,
// -1 when there is none to show.
void overlayShowCard(bool shown);
bool overlayCardShown();
void overlayShowLevel(int volume, uint64_t now);              // for a moment
void overlayShowNotice(const std::string& text, uint64_t now);  // for a moment
// The picture with whatever is over it at `now`, in `out` (640 x 350); returns `picture`
// itself when nothing is over it.
const uint8_t* overlayCompose(const uint8_t* picture, std::vector<uint8_t>& out, uint64_t now, int picked);
bool overlayChanged(uint64_t now, int picked);  // the next frame would look different from the last composed
uint64_t overlayNextChange(uint64_t now);       // when something goes away; UINT64_MAX: nothing will

}  // namespace tiltblox::desktop
