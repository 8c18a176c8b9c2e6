// windowkeys.cpp - the keys of the window itself, which the game never sees: F1 the help
// card, F8 the colour mode, F9 and F10 the volume, F11 or Alt+Enter full screen, F12 screenshots; and what the
// window tells the shell the player changed in it.
#include "desktop/windowkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "desktop/settings.h"
#include "platform/window.h"

namespace tiltblox::desktop {

namespace {

constexpr WindowKeyLine windowKeys[] = {
    {"F1", "THIS CARD", ".B F1",
     "Show a card of the keys over the picture; the game stands still, its clock and its\n"
     "sound too, until any key closes the card."},
    {"F8", "COLOURS: THE NEXT MODE", ".B F8",
     "Show the colours in the next mode: standard, patterns, deuteranopia, protanopia,\n"
     "tritanopia, then standard again; the mode is named for a moment and remembered."},
    {"F9, F10", "VOLUME DOWN, UP", ".BR F9 \", \" F10", "Turn the volume down or up; the level shows for a moment."},
    {"F11, ALT+ENTER", "FULL SCREEN OR WINDOW", ".BR Alt+Enter \", \" F11",
     "Switch between a window and the full screen."},
    {"F12", "SCREENSHOT TO YOUR PICTURES", ".B F12",
     "Write a screenshot: the picture as the game draws it, 640 by 350 pixels, and the window as\n"
     "it looks, at its size, both as PNG files named by the date and time, into the folder named\n"
     "by\n"
     ".BR XDG_PICTURES_DIR ,\n"
     "the pictures folder of\n"
     ".IR ~/.config/user-dirs.dirs ,\n"
     "or else the home folder."},
};

constexpr int volumeStep = 10;

const char* const gameKeyLines[] = {
    " LEFT, RIGHT ARROW   MOVE THE CATCHER",
    " SPACE               LET A CAUGHT BLOCK GO",
    " P  PAUSE    S  SOUND ON/OFF    C  SCORE BOARD",
    " Q  QUIT",
};

const char* const controllerLines[] = {
    " D-PAD, STICK  MOVE       A      SPACE",
    " START  PAUSE             BACK   QUIT",
    " ANY KEY: ANY BUTTON      YES/NO: A YES  B NO",
    " SAVED GAME: A LOAD  B DON'T LOAD  X ERASE",
    " COLOURS: X BLUE  B RED  A GREEN  Y YELLOW",
    "          RIGHT SHOULDER THE FIFTH",
    " INITIALS: UP, DOWN CHOOSE  A TYPES  START ENDS",
    " NEXT LEVEL: BACK SAVES THE GAME",
};

constexpr size_t cardKeyColumn = 15;  // where the card's descriptions of window keys start

constexpr PhysicalKey functionKey(int n) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + n - 1);
}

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

const WindowKeyLine* windowKeysBegin() { return std::begin(windowKeys); }
const WindowKeyLine* windowKeysEnd() { return std::end(windowKeys); }

std::vector<CardLine> helpCardLines() {
    std::vector<CardLine> lines;
    lines.push_back({"               TILTBLOX  KEYS", CardStyle::title});  // 23 lines fill the picture
    for (const char* line : gameKeyLines) lines.push_back({line, CardStyle::plain});
    lines.push_back({"", CardStyle::plain});
    for (const WindowKeyLine& key : windowKeys) {
        std::string line = std::string(" ") + key.cardKeys;
        line.resize(std::max(line.size() + 1, cardKeyColumn), ' ');
        lines.push_back({line + key.cardText, CardStyle::plain});
    }
    lines.push_back({"", CardStyle::plain});
    lines.push_back({" CONTROLLER", CardStyle::section});
    for (const char* line : controllerLines) lines.push_back({line, CardStyle::plain});
    lines.push_back({"", CardStyle::plain});
    lines.push_back({"            PRESS ANY KEY TO GO ON", CardStyle::title});
    return lines;
}

std::string manualWindowKeys() {
    std::string text;
    for (const WindowKeyLine& key : windowKeys) text += std::string(".TP\n") + key.manualKeys + "\n" + key.manualText + "\n";
    return text;
}

void planWindowFromSettings() {
    window::follow(planOf(activeSettings()));
    // The window's size, which changes in many small steps, is written when the game ends.
    std::atexit(writeChangedSettings);
}

}  // namespace tiltblox::desktop

namespace tiltblox::window {

using namespace tiltblox::desktop;

bool shellKey(PhysicalKey key, unsigned mods) {
    if (isFullScreenToggle(key, mods) || key == functionKey(11)) {
        toggleFullScreen();
    } else if (key == PhysicalKey::f1) {
        showHelpCard();
    } else if (key == functionKey(8)) {
        nextColours();
    } else if (key == functionKey(9) || key == functionKey(10)) {
        stepVolume(key == functionKey(9) ? -volumeStep : volumeStep);
    } else if (key == PhysicalKey::f12) {
        takeScreenshots();
    } else {
        return false;
    }
    return true;
}

void fullScreenSwitched(bool fullScreen) { changeFullScreen(fullScreen); }

void windowResized(int width, int height) { changeWindowSize(width, height); }

}  // namespace tiltblox::window
