// windowkeys.h - the window's own keys (the help card, the colour mode, the volume, full
// screen, screenshots)
// and the plan the shell gives the window from the settings.
#pragma once

namespace tiltblox::desktop {

// The window and the sound as the settings of this run have them (after loadSettings); the
// window's size the player leaves is written to the settings when the game ends.
void planWindowFromSettings();

}  // namespace tiltblox::desktop
