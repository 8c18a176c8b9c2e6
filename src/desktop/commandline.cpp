// commandline.cpp - the desktop game's command line, read before the game starts.
#include "desktop/commandline.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game.h"
#include "platform/os/os.h"
#include "platform/platform.h"

#ifndef TILTBLOX_VERSION
// Stands in only when the build has not defined the version itself. A definition from the build
// must be quoted text too, since versionText joins it to a string.
#define TILTBLOX_VERSION "1.0"
#endif

namespace tiltblox::desktop {

namespace {

// A recording to watch named by a file name is found from the folder the command was typed
// in, before the game moves to its own folder; a number (from --replays) stays as it is.
std::string watchedFromHere(const std::string& which) {
    // One to eight digits count as a number and stay untouched: 12345678 is kept, while 123456789
    // is made into a path. A file named only by a few digits can still be given as ./12, because
    // the dot and slash fail the digit test.
    if (!which.empty() && which.size() < 9 && which.find_first_not_of("0123456789") == std::string::npos) return which;
    std::error_code error;
    // Going through u8string makes the bytes count as UTF-8 whatever the system's own narrow
    // encoding is; the way back below does the same.
    const std::filesystem::path named(std::u8string(which.begin(), which.end()));
    const std::filesystem::path whole = std::filesystem::absolute(named, error);
    if (error) return which;
    const std::u8string name = whole.u8string();
    return std::string(name.begin(), name.end());
}

constexpr size_t pictureLimit = 1 << 20;

// Where the pictures ship apart from the player's folder (beside the program on Windows),
// fresh copies go into the player's folder at every start, so that a new version's pictures
// are the ones read, as the launcher's links see to on Linux.
void bringPictures() {
    const std::string shipped = os::shippedPicturesFolder();
    if (shipped.empty()) return;
    for (const char* name : {gamePictureFile, titlePictureFile}) {
        std::string fresh;
        std::string present;
        // A shipped picture that cannot be read is skipped, which leaves the player's present copy
        // as it was.
        if (!readFileLimited(shipped + "/" + name, fresh, pictureLimit)) continue;
        // An identical copy is not written again. A missing or unreadable one falls through to the
        // write, and a failed write gives only a message, so the start goes on.
        if (readFileLimited(name, present, pictureLimit) && present == fresh) continue;
        if (!writeFileSafely(name, fresh)) std::fprintf(stderr, "tiltblox: cannot copy the picture %s\n", name);
    }
}

// Starts from a fresh result, so whatever earlier options had set is dropped along with the
// action.
CommandLine mistake(const std::string& line) {
    CommandLine result;
    result.action = CommandLine::Action::mistake;
    result.mistake = line;
    return result;
}

}  // namespace

std::string versionText() { return std::string("tiltblox ") + TILTBLOX_VERSION + "\n"; }

// Reads from left to right and stops at the first mistake, even after a help option. For a
// repeated setting the last value wins; the action goes by rank instead: help over version,
// version over replays and watch, and between those two the first one given.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    bool mute = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The length test also refuses a bare "--", which is reported as an unknown option, and an
        // empty argument, which is reported as unexpected.
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
            if (!argument.empty() && argument[0] == '-') return mistake("tiltblox: unknown option '" + argument + "'");
            return mistake("tiltblox: unexpected argument '" + argument + "'");
        }
        // Only the first equals sign splits, so --watch=a=b has the value a=b. Without one, substr
        // takes the whole argument as the spelling.
        const size_t equals = argument.find('=');
        const std::string spelling = argument.substr(0, equals);
        const bool joined = equals != std::string::npos;
        const Option* option = optionSpelled(spelling);
        if (!option) return mistake("tiltblox: unknown option '" + argument + "'");
        if (!option->value && joined) return mistake("tiltblox: option '" + spelling + "' takes no value");
        std::string value;
        if (option->value) {
            if (joined) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken as the value whatever it looks like, even with
                // leading dashes, and the increment keeps it from being read as an option.
                value = argv[++i];
            } else {
                return mistake("tiltblox: option '" + spelling + "' needs a value");
            }
        }
        switch (option->name) {
        case OptionName::help:
            result.action = CommandLine::Action::help;
            break;
        case OptionName::version:
            if (result.action != CommandLine::Action::help) result.action = CommandLine::Action::version;
            break;
        case OptionName::fullScreen:
            result.settings.fullScreen = true;
            break;
        case OptionName::window:
            result.settings.fullScreen = false;
            break;
        case OptionName::mute:
            mute = true;
            break;
        case OptionName::scale: {
            ScaleMode mode;
            if (!scaleModeFromName(value, mode))
                return mistake("tiltblox: --scale takes sharp, integer or square, not '" + value + "'");
            result.settings.scale = mode;
            break;
        }
        case OptionName::colours: {
            ColourMode mode;
            if (!colourModeFromName(value, mode))
                return mistake("tiltblox: --colours takes " + colourModeNames(", ") + ", not '" + value + "'");
            result.settings.colours = mode;
            break;
        }
        case OptionName::volume: {
            int volume = 0;
            if (!volumeFromText(value, volume))
                return mistake("tiltblox: --volume takes a whole number from 0 to 100, not '" + value + "'");
            result.settings.volume = volume;
            break;
        }
        case OptionName::replays:
            if (result.action == CommandLine::Action::play) result.action = CommandLine::Action::listReplays;
            break;
        case OptionName::watch:
            // An empty value can get this far, as in "--watch=", so it is refused here.
            if (value.empty()) return mistake("tiltblox: option '--watch' needs a recording");
            if (result.action == CommandLine::Action::play) result.action = CommandLine::Action::watch;
            result.watch = value;
            break;
        case OptionName::dataDir:
            if (value.empty()) return mistake("tiltblox: option '--data-dir' needs a folder");
            result.dataDir = value;
            break;
        }
    }
    // Applied after the loop so that mute beats a volume option on either side of it.
    if (mute) result.settings.volume = 0;
    return result;
}

// Returns only for play, listReplays and watch; the other actions print and leave, with status 0
// for help and version and 2 for a mistake. A folder that cannot be made or entered ends with 1.
CommandLine takeCommandLine(int argc, const char* const* argv) {
    os::connectStandardStreams();
    CommandLine line = parseCommandLine(argc, argv);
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
    case CommandLine::Action::listReplays:
    case CommandLine::Action::watch:
        break;
    }
    // Must come before changeFolder, or a relative name would be resolved against the game's
    // folder.
    if (line.action == CommandLine::Action::watch) line.watch = watchedFromHere(line.watch);
    const std::string folder = line.dataDir.empty() ? os::defaultDataFolder() : line.dataDir;
    // With neither a given folder nor a default one, the game stays in the current folder.
    if (!folder.empty()) {
        std::string why;
        if (!os::makeFolders(folder, why) || !os::changeFolder(folder, why)) {
            std::fprintf(stderr, "tiltblox: cannot keep the game in the folder %s: %s\n", folder.c_str(), why.c_str());
            std::exit(1);
        }
    }
    // Writes the pictures under bare names, so the player's folder must already be the current
    // one.
    bringPictures();
    loadSettings(line.settings);
    return line;
}

}  // namespace tiltblox::desktop
