// main.cpp - the program entry of the real game: no arguments, the whole game in programEntry().
#include "game.h"

int main() { return tiltblox::programEntry(); }
