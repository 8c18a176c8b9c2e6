// sdlmain.cpp - the program entry of the desktop game: its command line, then the whole game
// in programEntry().
#include "game.h"
#include "platform/sdl/options.h"

int main(int argc, char** argv) {
    tiltblox::sdl::takeCommandLine(argc, argv);
    return tiltblox::programEntry();
}
