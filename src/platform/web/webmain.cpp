// webmain.cpp - the program entry of the web page: no arguments, the whole game in programEntry().
#include "game.h"

int main() { return tiltblox::programEntry(); }
