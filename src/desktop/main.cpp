// main.cpp - the program entry of the desktop game: its command line and settings, the plan
// for the window, then the whole game in programEntry().
#include "desktop/commandline.h"
#include "desktop/windowkeys.h"
#include "game.h"
// On Windows SDL's own entry runs first and hands main the command line as UTF-8.
#include <SDL_main.h>

int main(int argc, char** argv) {
    tiltblox::desktop::takeCommandLine(argc, argv);
    tiltblox::desktop::planWindowFromSettings();
    return tiltblox::programEntry();
}
