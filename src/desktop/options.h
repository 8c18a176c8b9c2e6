// options.h - the desktop game's options and the window's own keys, each in one table: the
// parser, --help, the usage line, the help card and the manual page are all read from them.
#pragma once

#include <string>
#include <vector>

#include "platform/shared/pckeys.h"

namespace tiltblox::desktop {

enum class OptionName { fullScreen, window, scale, colours, volume, mute, dataDir, replays, watch, help, version };

struct Option {
    OptionName name;
    const char* spelling;     // "--scale"
    const char* value;        // what it takes, as --help names it ("MODE"); nullptr: nothing
    const char* manualValue;  // and as the manual page names it ("mode")
    const char* usage;        // its part of the usage line; "" when it shares the one before
    const char* help;         // --help's lines; continued lines as they stand beneath the first
    const char* manual;       // the manual page's paragraph (roff)
};

// Every option, in the order --help and the manual page give them.
const Option* optionsBegin();
const Option* optionsEnd();
// The option spelled so ("--scale"), or nullptr.
const Option* optionSpelled(const std::string& spelling);

std::string usageLine();
std::string helpText();
// The manual page's OPTIONS section, from its .SH line on.
std::string manualOptions();

// The window's keys: what each does, and how the help card and the manual page list them.
enum class WindowAction { none, helpCard, nextColours, volumeDown, volumeUp, fullScreen, screenshot };
struct WindowKeyLine {
    PhysicalKey keys[2];      // the keys in the order named (unknown: none); Alt+Enter is full screen too
    WindowAction actions[2];  // what each does
    const char* cardKeys;     // "F9, F10"
    const char* cardText;     // "VOLUME DOWN, UP"
    const char* manualKeys;   // roff: ".BR F9 \", \" F10"
    const char* manualText;   // roff
};
const WindowKeyLine* windowKeysBegin();
const WindowKeyLine* windowKeysEnd();
// What the window does for `key`; none for a key the game has.
WindowAction windowActionOf(PhysicalKey key);

// The help card, line by line; the title and the section names stand out.
enum class CardStyle { plain, title, section };
struct CardLine {
    std::string text;
    CardStyle style;
};
// `ownKeys`: a line naming the player's own keys for play, put where the card has a blank
// line after the keys of play (48 characters at most).
std::vector<CardLine> helpCardLines(const std::string& ownKeys = "");

// The manual page's entries for the window's keys (roff, .TP paragraphs).
std::string manualWindowKeys();


}  // namespace tiltblox::desktop
