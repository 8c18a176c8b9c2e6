// main.cpp - the program entry of the desktop game: its command line and settings, the plan
// for the window, then the whole game in programEntry().
#include "desktop/commandline.h"
#include "desktop/replays.h"
#include "desktop/viewer.h"
#include "desktop/windowkeys.h"
#include "game.h"
// On Windows SDL's own entry runs first and hands main the command line as UTF-8.
#include <SDL_main.h>

int main(int argc, char** argv) {
    using namespace tiltblox::desktop;
    const CommandLine line = takeCommandLine(argc, argv);
    if (line.action == CommandLine::Action::listReplays) return listReplays();
    if (line.action == CommandLine::Action::watch) watchReplay(line.watch);  // exits when it cannot
    else if (activeSettings().record) recordThisRun(activeSettings().keep);
    planWindowFromSettings();
    for (;;) {
        try {
            return tiltblox::programEntry();
        } catch (const WatchAgain&) {
            watchAgain();  // the watched recording from its start
        }
    }
}
