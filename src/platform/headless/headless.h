// headless.h - the deterministic back end: pages in memory, a virtual clock, scripted keys,
// a log of the sound queue. Used by the tests and by the scenario runner tiltblox-sim.
//
// The virtual clock advances only through waits, plus a small fixed step at every clock
// read, so that loops that re-read the clock (the catch, re-seeding retries) move on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/shared/png.h"

namespace tiltblox::headless {

// Clock step added by every read of the virtual clock, in PC timer counts (about 54 us).
constexpr uint64_t clockReadStep = 64;

struct ScriptKey {
    enum class When { atTick, afterPrevious, atWait } when;
    uint64_t tick;  // atTick: absolute tick; afterPrevious: ticks after the previous key
    int character;
    int scan;
};

// Parses a key script, one key per line: "WHEN KEY" with WHEN a tick count, "+N" or "wait",
// and KEY one printable character or one of left right up down space enter escape
// backspace kp4 kp5 kp6. Blank lines and lines starting with '#' are skipped.
bool parseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error);

// Thrown out of the program when the run is over: the program ended ("exit"), the script
// is used up while the program waits for a key ("keys"), or the stop tick was reached
// ("until").
struct Stop {
    std::string reason;
    int status;
};

// A fresh virtual machine: platform state reset, clock at tick 0, no keys, no requests.
void reset();
void setStartClock(int hours, int minutes, int seconds, int hundredths);  // default 10:00:00.00
void setKeys(const std::vector<ScriptKey>& keys);
void setStopTick(uint64_t tick);  // 0: no limit
void setDisplayAvailable(bool available);

// Screenshots of the shown page (or both pages) when the clock reaches a tick.
void requestShot(uint64_t tick, const std::string& pngPath);
void requestPages(uint64_t tick, const std::string& prefix);  // PREFIX0.png, PREFIX1.png

// Writes the pending requests that ask for "end" (tick = UINT64_MAX) - call after a run.
void finishRun();
// The PNG files of this run's shots that could not be written.
const std::vector<std::string>& unwrittenShots();

// While a video is made: the sound as the virtual clock plays it, and the shown page every
// `period` PC timer counts of the virtual clock (nullptr: none).
void setSoundSink(void (*sink)(const SoundSpan* spans, int count));
void setFrameSink(uint64_t period, void (*sink)(const uint8_t* page));

uint64_t virtualPit();
uint32_t virtualTick();

// What the program printed on the text screen (failure message, exit screen).
const std::vector<std::string>& textScreenLines();
bool graphicsOpen();

// Writes a page as an 8-bit PNG with the exact EGA palette.
bool writePagePng(int page, const std::string& path);
bool writeIndexedPng(const uint8_t* pixels, int width, int height, const std::string& path);
// The same with a palette of its own (shared/png.h).
using tiltblox::writePalettePng;

}  // namespace tiltblox::headless
