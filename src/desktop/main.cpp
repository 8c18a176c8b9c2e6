// main.cpp - the program entry of the desktop game: its command line, then the whole game
// in programEntry().
#include "game.h"
#include "desktop/commandline.h"

int main(int argc, char** argv) {
    tiltblox::sdl::takeCommandLine(argc, argv);
    return tiltblox::programEntry();
}
