// gametest.h - what the game tests share: a scratch folder with the pictures, whole-program
// runs on the headless back end, and a play field prepared as start-up leaves it.
#pragma once

#include <cstdint>
#include <string>

#include "sim/scenario.h"

namespace tiltblox::test {

// A fresh temporary folder holding copies of the two generated pictures; it is the current
// directory while the object lives and is removed afterwards.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
    std::string previous;
};

// headless::reset(), start clock, key script (the runner's format), optional stop tick,
// then the whole program from its entry.
sim::RunResult runProgram(const std::string& keyScript, const std::string& clock = "10:00:00.00",
                          uint64_t untilTick = 0);

// headless::reset(), fresh game state, graphics mode entered and preparePlayField() run:
// page 0 shows the empty play field as start-up leaves it, ready for calling play routines.
void prepareGameScreen(const std::string& clock = "10:00:00.00");

// Sets the key script of the headless back end (runner format); fails the test on a parse error.
void setKeyScript(const std::string& keyScript);

}  // namespace tiltblox::test
