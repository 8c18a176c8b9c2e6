// windowkeys.cpp - the keys of the window itself, which the game never sees: F1 the help
// card, F8 the colour mode, F9 and F10 the volume, F11 or Alt+Enter full screen, F12 screenshots; and what the
// window tells the shell the player changed in it.
#include "desktop/windowkeys.h"
#include "desktop/viewer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "desktop/options.h"
#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "desktop/settings.h"
#include "platform/window.h"

namespace tiltblox::desktop {

namespace {

constexpr int volumeStep = 10;


window::Plan planOf(const Settings& settings) {
    return window::Plan{settings.windowWidth, settings.windowHeight, settings.fullScreen, settings.scale,
                        settings.volume, settings.colours, settings.keys};
}

// The help card stands the game still (its clock, its sound and its keys) until any key or
// button closes it.
void showHelpCard() {
    window::standStill(true);
    overlayShowCard(true);
    window::waitForAnyPress();
    overlayShowCard(false);
    window::standStill(false);
}

void nextColours() {
    const ColourMode next = nextColourMode(activeSettings().colours);
    changeColourMode(next);
    window::follow(planOf(activeSettings()));
    std::string name = colourModeName(next);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    overlayShowNotice("COLOURS: " + name, window::machineClock());
}

void stepVolume(int step) {
    const int volume = std::clamp(activeVolume() + step, 0, 100);
    changeVolume(volume);
    window::follow(planOf(activeSettings()));
    overlayShowLevel(volume, window::machineClock());
}

}  // namespace

void planWindowFromSettings() {
    window::follow(planOf(activeSettings()));
    // The window's size, which changes in many small steps, is written when the game ends.
    std::atexit(writeChangedSettings);
}

}  // namespace tiltblox::desktop

namespace tiltblox::window {

using namespace tiltblox::desktop;

bool shellKey(PhysicalKey key, unsigned mods) {
    if (desktop::viewerKey(key)) return true;
    const WindowAction action = isFullScreenToggle(key, mods) ? WindowAction::fullScreen : windowActionOf(key);
    switch (action) {
    case WindowAction::none:
        return false;
    case WindowAction::helpCard:
        showHelpCard();
        break;
    case WindowAction::nextColours:
        nextColours();
        break;
    case WindowAction::volumeDown:
    case WindowAction::volumeUp:
        stepVolume(action == WindowAction::volumeDown ? -volumeStep : volumeStep);
        break;
    case WindowAction::fullScreen:
        toggleFullScreen();
        break;
    case WindowAction::screenshot:
        takeScreenshots();
        break;
    }
    return true;
}

void fullScreenSwitched(bool fullScreen) { changeFullScreen(fullScreen); }

void windowResized(int width, int height) { changeWindowSize(width, height); }

}  // namespace tiltblox::window
