// windowkeys.h - the window's own keys (the help card, the volume, full screen, screenshots)
// and the plan the shell gives the window from the settings.
#pragma once

#include <string>
#include <vector>

namespace tiltblox::desktop {

// The window's keys as the help card and the manual page list them.
struct WindowKeyLine {
    const char* cardKeys;    // "F9, F10"
    const char* cardText;    // "VOLUME DOWN, UP"
    const char* manualKeys;  // roff: ".BR F9 \", \" F10"
    const char* manualText;  // roff
};
const WindowKeyLine* windowKeysBegin();
const WindowKeyLine* windowKeysEnd();

// The help card, line by line; the title and the section names stand out.
enum class CardStyle { plain, title, section };
struct CardLine {
    std::string text;
    CardStyle style;
};
std::vector<CardLine> helpCardLines();

// The manual page's entries for the window's keys (roff, .TP paragraphs).
std::string manualWindowKeys();

// The window and the sound as the settings of this run have them (after loadSettings); the
// window's size the player leaves is written to the settings when the game ends.
void planWindowFromSettings();

}  // namespace tiltblox::desktop
