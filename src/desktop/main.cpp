// main.cpp - the program entry of the desktop game: its command line and settings, the plan
// for the window, then the whole game in programEntry().
#include "desktop/commandline.h"
#include "desktop/windowkeys.h"
#include "game.h"

int main(int argc, char** argv) {
    tiltblox::desktop::takeCommandLine(argc, argv);
    tiltblox::desktop::planWindowFromSettings();
    return tiltblox::programEntry();
}
