// waiting.h - waiting on what a running program shows or says, on a loaded machine too: the
// wait ends as soon as it is seen, and the bound is generous time on the monotonic clock (a
// guard against a hang), never a count of tries that a slow machine runs through early.
#pragma once

#include <time.h>
#include <unistd.h>

namespace tiltblox::test {

// Long enough for a program on a machine many times over-committed; a wait that takes it has
// found a hang, not slowness.
constexpr double generousSeconds = 60;

inline double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Asks `seen` until it says yes or `seconds` have gone by, pausing `pauseMs` between asks;
// whether it said yes. It is asked once more at the end, so that a slow last pause loses
// nothing.
template <class Seen>
bool waitUntil(Seen seen, double seconds = generousSeconds, int pauseMs = 20) {
    const double end = monotonicSeconds() + seconds;
    while (monotonicSeconds() < end) {
        if (seen()) return true;
        usleep(static_cast<useconds_t>(pauseMs) * 1000);
    }
    return seen();
}

}  // namespace tiltblox::test
