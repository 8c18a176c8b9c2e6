// webmain.cpp - the program entry of the web page: no arguments, the whole game in programEntry(),
// and the page told when it returns (as after the start-up failure message).
#include "game.h"
#include "platform/backend.h"

int main() { tiltblox::backend::exitProcess(tiltblox::programEntry()); }
