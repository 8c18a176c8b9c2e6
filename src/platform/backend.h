// backend.h - the seam between the platform services and a back end (SDL2, headless or web).
//
// The services in src/platform/*.cpp call these functions; exactly one back end defines
// them. Back ends in turn feed keys and drain sound through platform_internal.h.
#pragma once

#include <cstdint>
#include <string>

namespace tiltblox::backend {

constexpr uint32_t pitHz = 1193182;         // PC timer input clock
constexpr uint64_t pitCountsPerTick = 65536;  // one 18.2 Hz tick

struct TimeOfDay {
    int hours, minutes, seconds, hundredths;
};

// The time of day `hundredths` hundredths of a second after midnight (wrapped to one day).
inline TimeOfDay timeOfDayAt(uint64_t hundredths) {
    hundredths %= 8640000;
    return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                     static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

bool displayAvailable();  // could a 640 x 350 window be opened?
void openGraphics();
void closeGraphics();

// The shown page changed or was redrawn; a back end presents it at its next frame.
void presentShownPage();

// Monotonic clock in PC timer counts since the platform started.
uint64_t nowPit();
// What nowPit() would read, without anything a read itself does (the headless clock's step).
uint64_t peekPit();
// Sleep until nowPit() >= target, presenting frames and reading window events meanwhile.
void waitUntilPit(uint64_t target);
// Block until the keyboard buffer may hold a key (returns early on any event).
void waitForKeyEvent();
// Read pending window events into the keyboard buffer without waiting.
void pumpEvents();

TimeOfDay localTime();

// Keeps the files just written or deleted where the back end keeps them for good (the
// browser's storage); false when that failed. Files on a disk are kept already: true.
bool keepFiles();

void textScreenClear();
void textScreenPrint(int row, int column, const std::string& text);

[[noreturn]] void exitProcess(int status);

}  // namespace tiltblox::backend
