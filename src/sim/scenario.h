// scenario.h - runs the whole program from its entry on the headless back end.
#pragma once

#include <cstdint>
#include <string>

namespace tiltblox::sim {

struct RunResult {
    std::string reason;  // "exit", "keys" (script used up at a key wait) or "until"
    int status;          // exit status of the program ("exit"), else 0
    uint64_t ticks;      // virtual tick count when it stopped
};

// Runs programEntry() in the current directory with whatever the headless back end has
// been given (headless::reset() and the set* calls come first); game state starts fresh.
RunResult runProgram();

// Reads a time of day written HH:MM:SS.hh (the hundredths may be left out); false when malformed.
bool parseClockText(const std::string& text, int& hours, int& minutes, int& seconds,
                    int& hundredths);

}  // namespace tiltblox::sim
