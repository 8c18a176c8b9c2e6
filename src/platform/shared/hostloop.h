// hostloop.h - the waits of a back end on a real machine (the desktop window, the browser
// page): while the game waits or polls, the machine is served (events, devices, sound, the
// next frame) and the program sleeps until the next thing needs doing. Written once here,
// over the few calls in which the hosts differ; each host defines those.
#pragma once

#include <cstdint>

namespace tiltblox::host {

// ---------------------------------------------------------------- what each host defines

// The host's own clock in PC timer counts: frames, key repeats and sleeps follow it.
uint64_t machineClock();
// The clock the game reads (backend::nowPit); it may stand still while the machine's runs,
// or run faster than it (gameClockRate times, a recording watched fast).
uint64_t gameClock();
int gameClockRate();
// Everything that goes on while the game is not looking: events, devices, the typematic,
// the sound, and the next frame when one is due.
void serve(uint64_t now);
// The machine time the host next has something to do (at most its longest sleep away).
uint64_t nextThing(uint64_t now);
// Sleeps until `wake`, or less when an event arrives.
void sleepUntil(uint64_t now, uint64_t wake);
// When the picture changed since the last frame: true, with the machine time it may be shown.
bool frameWaiting(uint64_t& dueAt);
void presentIfDue(uint64_t now);
// A poll of the game begins; the shortest machine time between two polls that serve the
// machine; and a short rest for a poll that comes again at once.
void pollStarts();
uint64_t pollInterval();
void restBriefly();

// ---------------------------------------------------------------- written once

// Serves and sleeps until the game's clock reaches `target` (backend::waitUntilPit).
void waitForGameClock(uint64_t target);
// Serves and sleeps until the machine's clock reaches `target`.
void waitForMachineClock(uint64_t target);
// Serves the machine, and sleeps until something happens unless a key is waiting already.
void waitForKeyEvent();
// Serves the machine for a game that polls; rests instead of spinning when polled again at once.
void pumpEvents();
// Returns once a changed picture is on screen, which takes at most one display frame.
void presentShownPage();

}  // namespace tiltblox::host
