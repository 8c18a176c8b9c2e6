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
void overlayShowViewer(const std::string& text);  // until changed; "" takes it away
// The window composes the picture with all of it through platform/window.h (overlayCompose).

}  // namespace tiltblox::desktop
