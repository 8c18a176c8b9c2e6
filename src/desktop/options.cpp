// options.cpp - the table of the desktop game's options and the texts made from it.
#include "desktop/options.h"

#include <algorithm>
#include <iterator>

namespace tiltblox::desktop {

namespace {

constexpr Option options[] = {
    {OptionName::fullScreen, "--fullscreen", nullptr, nullptr, "[--fullscreen | --window]",
     "start in full screen", "Start in full screen."},
    {OptionName::window, "--window", nullptr, nullptr, "", "start in a window", "Start in a window."},
    {OptionName::scale, "--scale", "MODE", "mode", "[--scale sharp|integer|square]",
     "how the picture fills the window or screen:\n"
     "  sharp    4:3, as large as it fits, edges kept crisp (the default)\n"
     "  integer  whole window pixels for each pixel of the game, black borders\n"
     "  square   square pixels: 640 by 350 in shape, unstretched",
     "How the picture fills the window or the screen:\n"
     ".B sharp\n"
     "(the default) makes it 4:3, as large as it fits, with crisp edges;\n"
     ".B integer\n"
     "gives each pixel of the game a block of whole pixels of the screen, as large as fits and\n"
     "as near to 4:3 as whole pixels allow, with black borders around;\n"
     ".B square\n"
     "keeps the game's own 640 by 350 shape with square pixels, unstretched, as large as it fits."},
    {OptionName::colours, "--colours", "MODE", "mode", "[--colours MODE]",
     "how the colours are shown (F8 in the game goes through them):\n"
     "  standard      the game's own colours (the default)\n"
     "  patterns      each block colour with a fine pattern of its own\n"
     "  deuteranopia, protanopia, tritanopia\n"
     "                colours kept apart for that kind of colour vision",
     "How the colours are shown (F8 in the game goes through them):\n"
     ".B standard\n"
     "(the default) shows the game's own colours;\n"
     ".B patterns\n"
     "draws each of the five block colours with a fine pattern of its own in shades of itself\n"
     "(red stripes, light blue dots, green checks, light magenta cross-hatch, yellow plain);\n"
     ".BR deuteranopia ,\n"
     ".B protanopia\n"
     "and\n"
     ".B tritanopia\n"
     "swap the five block colours for ones that stay apart for that kind of colour vision.\n"
     "Only the picture shown changes: the game, its files and the page screenshot stay as they are."},
    {OptionName::volume, "--volume", "N", "n", "[--volume N]", "sound volume, 0 (silent) to 100 (full)",
     "The sound volume, 0 (silent) to 100 (full)."},
    {OptionName::mute, "--mute", nullptr, nullptr, "[--mute]", "no sound for this run", "No sound for this run."},
    {OptionName::dataDir, "--data-dir", "DIR", "folder", "[--data-dir DIR]",
     "the folder the game keeps its files in (saved game, score board) and\n"
     "reads its pictures from; made when missing (default: the current folder)",
     "The folder the game keeps its files in and reads its pictures from, made when missing.\n"
     "The\n"
     ".B tiltblox\n"
     "command gives the player's own folder this way (see\n"
     ".BR FILES );\n"
     "the game itself otherwise uses the folder it is started in."},
    {OptionName::help, "--help", nullptr, nullptr, "[--help]", "show this help and exit", "Show the options and exit."},
    {OptionName::version, "--version", nullptr, nullptr, "[--version]", "show the version and exit",
     "Show the version and exit."},
};

constexpr size_t helpColumn = 20;  // where --help's descriptions start

// "--data-dir" as roff writes it: every hyphen a minus sign.
std::string roffName(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '-') out += '\\';
        out += *c;
    }
    return out;
}

}  // namespace

const Option* optionsBegin() { return std::begin(options); }
const Option* optionsEnd() { return std::end(options); }

const Option* optionSpelled(const std::string& spelling) {
    for (const Option& option : options)
        if (spelling == option.spelling) return &option;
    return nullptr;
}

std::string usageLine() {
    std::string line = "usage: tiltblox";
    for (const Option& option : options)
        if (*option.usage) line += std::string(" ") + option.usage;
    return line;
}

std::string helpText() {
    std::string text = usageLine() +
                       "\n"
                       "TILTBLOX: catch the blocks sliding down the ramp and stack them into cubes of one colour.\n"
                       "\n";
    for (const Option& option : options) {
        std::string head = std::string("  ") + option.spelling;
        if (option.value) head += std::string(" ") + option.value;
        head.resize(std::max(head.size() + 1, helpColumn), ' ');
        text += head;
        for (const char* c = option.help; *c; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(helpColumn, ' ');
        }
        text += '\n';
    }
    return text +
           "\n"
           "These options hold for this run only. What you change while playing (volume, full screen,\n"
           "the window's size) is remembered in $XDG_CONFIG_HOME/tiltblox/settings, normally\n"
           "~/.config/tiltblox/settings, a commented text file that can also be edited by hand:\n"
           "volume = 0..100, fullscreen = on|off, window size = WIDTHxHEIGHT|auto,\n"
           "scale = sharp|integer|square, colours = MODE. Your own keys for play go there too:\n"
           "key left = a, key right = d, key drop = w, and key pause, key sound, key board, key quit;\n"
           "several keys a line, -NAME takes a key out of play (key left = a -left).\n";
}

std::string manualOptions() {
    std::string text =
        ".SH OPTIONS\n"
        "The options hold for one run; what you change while playing is remembered instead (see\n"
        ".BR SETTINGS ).\n"
        "An option may also be written with its value after an equals sign, as in\n"
        ".BR \\-\\-volume=40 .\n";
    for (const Option& option : options) {
        text += ".TP\n";
        if (option.manualValue)
            text += ".BI " + roffName(option.spelling) + " \" " + option.manualValue + "\"\n";
        else
            text += ".B " + roffName(option.spelling) + "\n";
        text += std::string(option.manual) + "\n";
    }
    return text +
           ".PP\n"
           "An unknown option or a bad value is named on standard error with the usage line, and the\n"
           "game ends with status 2 without opening a window.\n";
}

}  // namespace tiltblox::desktop
