// commandline.cpp - the desktop game's command line, read before the game starts.
#include "desktop/commandline.h"

#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

#ifndef TILTBLOX_VERSION
#define TILTBLOX_VERSION "1.0"
#endif

namespace tiltblox::sdl {

namespace {

CommandLine mistake(const std::string& line) {
    CommandLine result;
    result.action = CommandLine::Action::mistake;
    result.mistake = line;
    return result;
}

}  // namespace

std::string usageLine() {
    return "usage: tiltblox [--fullscreen | --window] [--scale sharp|integer|square] [--volume N] [--mute]"
           " [--data-dir DIR] [--help] [--version]";
}

std::string helpText() {
    return usageLine() +
           "\n"
           "TILTBLOX: catch the blocks sliding down the ramp and stack them into cubes of one colour.\n"
           "\n"
           "  --fullscreen      start in full screen\n"
           "  --window          start in a window\n"
           "  --scale MODE      how the picture fills the window or screen:\n"
           "                      sharp    4:3, as large as it fits, edges kept crisp (the default)\n"
           "                      integer  whole window pixels for each pixel of the game, black borders\n"
           "                      square   square pixels: 640 by 350 in shape, unstretched\n"
           "  --volume N        sound volume, 0 (silent) to 100 (full)\n"
           "  --mute            no sound for this run\n"
           "  --data-dir DIR    the folder the game keeps its files in (saved game, score board) and\n"
           "                    reads its pictures from; made when missing (default: the current folder)\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "These options hold for this run only. What you change while playing (volume, full screen,\n"
           "the window's size) is remembered in $XDG_CONFIG_HOME/tiltblox/settings, normally\n"
           "~/.config/tiltblox/settings, a commented text file that can also be edited by hand:\n"
           "volume = 0..100, fullscreen = on|off, window = WIDTHxHEIGHT|auto, scale = sharp|integer|square.\n";
}

std::string versionText() { return std::string("tiltblox ") + TILTBLOX_VERSION + "\n"; }

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    bool mute = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
            if (!argument.empty() && argument[0] == '-') return mistake("tiltblox: unknown option '" + argument + "'");
            return mistake("tiltblox: unexpected argument '" + argument + "'");
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool joined = equals != std::string::npos;
        const bool takesValue = name == "--scale" || name == "--volume" || name == "--data-dir";
        if (!takesValue && joined) {
            if (name == "--fullscreen" || name == "--window" || name == "--mute" || name == "--help" ||
                name == "--version")
                return mistake("tiltblox: option '" + name + "' takes no value");
            return mistake("tiltblox: unknown option '" + argument + "'");
        }
        std::string value;
        if (takesValue) {
            if (joined) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                return mistake("tiltblox: option '" + name + "' needs a value");
            }
        }
        if (name == "--help") {
            result.action = CommandLine::Action::help;
        } else if (name == "--version") {
            if (result.action != CommandLine::Action::help) result.action = CommandLine::Action::version;
        } else if (name == "--fullscreen") {
            result.settings.fullScreen = true;
        } else if (name == "--window") {
            result.settings.fullScreen = false;
        } else if (name == "--mute") {
            mute = true;
        } else if (name == "--scale") {
            ScaleMode mode;
            if (!scaleModeFromName(value, mode))
                return mistake("tiltblox: --scale takes sharp, integer or square, not '" + value + "'");
            result.settings.scale = mode;
        } else if (name == "--volume") {
            int volume = 0;
            if (!volumeFromText(value, volume))
                return mistake("tiltblox: --volume takes a whole number from 0 to 100, not '" + value + "'");
            result.settings.volume = volume;
        } else if (name == "--data-dir") {
            if (value.empty()) return mistake("tiltblox: option '--data-dir' needs a folder");
            result.dataDir = value;
        } else {
            return mistake("tiltblox: unknown option '" + argument + "'");
        }
    }
    if (mute) result.settings.volume = 0;
    return result;
}

void takeCommandLine(int argc, const char* const* argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::help:
        std::fputs(helpText().c_str(), stdout);
        std::exit(0);
    case CommandLine::Action::version:
        std::fputs(versionText().c_str(), stdout);
        std::exit(0);
    case CommandLine::Action::mistake:
        std::fprintf(stderr, "%s\n%s\n", line.mistake.c_str(), usageLine().c_str());
        std::exit(2);
    case CommandLine::Action::play:
        break;
    }
    const std::string folder = line.dataDir.empty() ? os::defaultDataFolder() : line.dataDir;
    if (!folder.empty()) {
        std::string why;
        if (!os::makeFolders(folder, why) || !os::changeFolder(folder, why)) {
            std::fprintf(stderr, "tiltblox: cannot keep the game in the folder %s: %s\n", folder.c_str(), why.c_str());
            std::exit(1);
        }
    }
    loadSettings(line.settings);
}

}  // namespace tiltblox::sdl
