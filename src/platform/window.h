// window.h - the seam between the desktop shell (src/desktop/) and a back end with a window of
// its own. The shell plans the window and the sound from the command line and the settings
// file; the back end follows the plan and tells the shell what the player changed in the
// window itself. Both sides are chosen at link time, like the back end itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shared/colourmodes.h"
#include "platform/shared/pckeys.h"
#include "platform/shared/playkeys.h"
#include "platform/shared/scaling.h"

namespace tiltblox::window {

constexpr int minWidth = 320;  // the smallest window the player can make
constexpr int minHeight = 240;

struct Plan {
    int width = 0;   // the window's first size; 0 x 0: chosen from the desktop
    int height = 0;
    bool fullScreen = false;
    ScaleMode scale = ScaleMode::sharp;
    int volume = 100;  // 0 silent .. 100 full
    ColourMode colours = ColourMode::standard;  // what the picture shows for each colour index
    PlayKeys keys;     // the player's own keys while the game plays
};

// ---------------------------------------------------------------- the back end's side

// The plan from now on: the window's size and full screen count for the next window that
// opens, the scaling, the colours, the volume and the keys at once.
void follow(const Plan& plan);
void toggleFullScreen();           // the open window, between full screen and a window
// While the game stands still (the help card is up) its clock, its sound and its keys stop;
// the window, the devices and the picture go on.
void standStill(bool still);
// Waits, serving the window and the devices, until any key or button is pressed.
void waitForAnyPress();
// The game's clock runs `factor` times as fast as the machine's (1: as it should), its sound
// following it unheard while it is faster; and starts again from 0 (a replay watched again).
void runClockFaster(int factor);
void restartClock();
// The machine's clock in PC timer counts: it runs on while the game stands still.
uint64_t machineClock();
// The window's picture, drawn afresh (with or without what is over it), 0xAARRGGBB pixels
// at the size of the window's drawing area; false when there is no window.
bool captureWindow(std::vector<uint32_t>& pixels, int& width, int& height, bool overlaid);
// The picture shown now (a page or the text screen), 640 x 350 colour indexes.
const uint8_t* shownPicture();

// ---------------------------------------------------------------- the shell's side

// A key pressed in the window (not a repeat): true when it was one of the window's own keys,
// which the game never sees.
bool shellKey(PhysicalKey key, unsigned mods);
// The player switched to full screen or back, or gave the window another size.
void fullScreenSwitched(bool fullScreen);
void windowResized(int width, int height);
// What the shell shows over the picture (the help card, the volume, notices, a controller's
// choice of initials, which the back end gives as `picked`, -1 for none), at the machine's
// `now`: the picture with it in `out` (640 x 350), or `picture` itself when nothing is over it.
const uint8_t* overlayCompose(const uint8_t* picture, std::vector<uint8_t>& out, uint64_t now, int picked);
bool overlayChanged(uint64_t now, int picked);  // the next frame would look different from the last composed
uint64_t overlayNextChange(uint64_t now);       // when something goes away; UINT64_MAX: nothing will

}  // namespace tiltblox::window
