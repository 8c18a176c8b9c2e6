// ramp.cpp - placeholder until this piece is written.
#include "game.h"
namespace tiltblox {
void playLoop() {}
int16_t chooseBlockColour(int slot) { return 0; }
void advanceSlot(int slot) {}
void eraseSlot(int slot) {}
void leaveRamp(int slot) {}
void refreshSlots() {}
void hideSlots() {}
void checkAllLanesFull() {}
}  // namespace tiltblox
