// hostloop.cpp - the waits of a back end on a real machine, over its host's calls.
#include "platform/shared/hostloop.h"

#include <algorithm>

#include "platform/platform_internal.h"

namespace tiltblox::host {

namespace {

struct Loop {
    uint64_t lastServed = 0;  // machine time
    bool servedOnce = false;
};
Loop loop;

void serveNow(uint64_t now) {
    loop.lastServed = now;
    loop.servedOnce = true;
    serve(now);
}

// When the next thing needs doing while waiting for `target` (machine time).
uint64_t nextWake(uint64_t now, uint64_t target) {
    uint64_t wake = std::min(target, std::max(now, nextThing(now)));
    uint64_t frameDue = 0;
    if (frameWaiting(frameDue)) wake = std::min(wake, std::max(now, frameDue));
    return wake;
}

}  // namespace

void waitForGameClock(uint64_t target) {
    for (;;) {
        serveNow(machineClock());
        const uint64_t game = gameClock();
        if (game >= target) return;
        const uint64_t now = machineClock();
        const uint64_t rate = static_cast<uint64_t>(gameClockRate() < 1 ? 1 : gameClockRate());
        sleepUntil(now, nextWake(now, target == UINT64_MAX ? UINT64_MAX : now + (target - game) / rate));
    }
}

void waitForMachineClock(uint64_t target) {
    for (;;) {
        serveNow(machineClock());
        const uint64_t now = machineClock();
        if (now >= target) return;
        sleepUntil(now, nextWake(now, target));
    }
}

void waitForKeyEvent() {
    serveNow(machineClock());
    if (keyboardWaiting() > 0) return;
    const uint64_t now = machineClock();
    sleepUntil(now, nextWake(now, UINT64_MAX));
    serveNow(machineClock());
}

void pumpEvents() {
    pollStarts();
    uint64_t now = machineClock();
    if (loop.servedOnce && now - loop.lastServed < pollInterval()) {
        // Polled again at once (the catch polls without a pause): a rest until the next
        // interval instead of a spin, unless a key is already waiting to be read. A replay
        // takes no rest: the recording says how many polls come between two answers, and
        // its answers wait for the clock.
        if (keyboardWaiting() > 0) return;
        if (!capture::replayingNow()) restBriefly();
        now = machineClock();
    }
    serveNow(now);
}

void presentShownPage() {
    uint64_t dueAt = 0;
    if (!frameWaiting(dueAt)) return;
    // On a clock run faster (a recording watched fast) the game does not wait for the display:
    // a frame not yet due is shown by the next wait, unless a newer one has taken its place.
    if (dueAt > machineClock() && gameClockRate() <= 1) waitForMachineClock(dueAt);
    presentIfDue(machineClock());
}

}  // namespace tiltblox::host
