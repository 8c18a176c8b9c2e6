// commandline.h - the desktop game's command line: window, scaling, colours, volume and the
// game's folder for one run, the list of recordings or one watched, and the help and version
// texts.
#pragma once

#include <string>

#include "desktop/options.h"
#include "desktop/settings.h"

namespace tiltblox::desktop {

struct CommandLine {
    enum class Action { play, help, version, mistake, listReplays, watch };
    Action action = Action::play;
    SettingsOverride settings;  // --fullscreen, --window, --scale, --colours, --volume, --mute
    std::string dataDir;        // --data-dir; empty: the current folder
    std::string mistake;        // for a mistake: one line naming it
    std::string watch;          // --watch: a recording's file or number
};

CommandLine parseCommandLine(int argc, const char* const* argv);

std::string versionText();

// Does what the command line asks before the game starts: the help or the version and exit
// 0; a mistake on stderr with the usage line and exit 2; otherwise into the game's folder
// (made when missing; exit 1 when it cannot be used) and the settings for this run; what the
// line asks for the run (play, list the recordings or watch one) comes back.
CommandLine takeCommandLine(int argc, const char* const* argv);

}  // namespace tiltblox::desktop
