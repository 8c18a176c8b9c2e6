// sdlprobe.cpp - watches the real back end from outside the game: its tick count against the
// wall clock, and the path of a key from the poll to the screen.
//
// usage: tiltblox-probe clock SECONDS [window]
//          waits one tick at a time as the play loop does (with the game window open when
//          "window" is given) and compares tickCount() with the monotonic wall clock.
//        tiltblox-probe keys SECONDS
//          opens the game window and polls the keyboard once a tick as the input hub does;
//          each key turns the whole page another colour, and the moment of the poll that
//          read it is printed ("poll NANOSECONDS SCAN", monotonic clock), so that a watcher
//          of the screen can time the rest of the way.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace tiltblox::probe {

constexpr double ticksPerSecond = static_cast<double>(backend::pitHz) / static_cast<double>(backend::pitCountsPerTick);

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t realtimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int clockProbe(long seconds, bool window) {
    if (window) {
        enterGraphicsMode();
        fillBox(0, 0, 639, 349, 1);
        showPage(page0Start);
    }
    // Start on a tick boundary, as a wait in the game does.
    waitTicks(1);
    const uint32_t firstTick = tickCount();
    const int64_t firstWall = monotonicNs();
    const int64_t firstReal = realtimeNs();
    double worstAhead = 0, worstBehind = 0;  // ticks counted minus ticks the wall clock says
    double worstWaitMs = 0;
    uint64_t waits = 0;
    int64_t lastReport = firstWall;
    int64_t previousReturn = firstWall;
    uint32_t previousTick = firstTick;
    uint64_t skipped = 0;  // waits of one tick that saw the count move by more than one

    for (;;) {
        waitTicks(1);
        const int64_t wall = monotonicNs();
        const uint32_t tick = tickCount();
        waits++;
        if (tick - previousTick > 1) skipped++;
        previousTick = tick;
        worstWaitMs = std::fmax(worstWaitMs, static_cast<double>(wall - previousReturn) / 1e6);
        previousReturn = wall;

        const double elapsed = static_cast<double>(wall - firstWall) / 1e9;
        const double difference = static_cast<double>(tick - firstTick) - elapsed * ticksPerSecond;
        worstAhead = std::fmax(worstAhead, difference);
        worstBehind = std::fmin(worstBehind, difference);
        if (wall - lastReport >= 10000000000LL) {
            std::printf("clock: %7.1f s  ticks %8u  off by %+.3f ticks\n", elapsed, tick - firstTick, difference);
            std::fflush(stdout);
            lastReport = wall;
        }
        if (elapsed >= static_cast<double>(seconds)) {
            const double realElapsed = static_cast<double>(realtimeNs() - firstReal) / 1e9;
            const double realDifference = static_cast<double>(tick - firstTick) - realElapsed * ticksPerSecond;
            std::printf("clock: %.1f s, %u ticks, %llu one-tick waits (%llu saw the count jump), longest %.1f ms\n",
                        elapsed, tick - firstTick, static_cast<unsigned long long>(waits),
                        static_cast<unsigned long long>(skipped), worstWaitMs);
            std::printf("clock: tick count minus the monotonic clock: %+.3f at the end, between %+.3f and %+.3f\n",
                        difference, worstBehind, worstAhead);
            std::printf("clock: tick count minus the time of day: %+.3f at the end\n", realDifference);
            std::printf("clock: drift over ten minutes at this rate: %+.3f ticks\n", difference / elapsed * 600.0);
            return 0;
        }
    }
}

int keyProbe(long seconds) {
    enterGraphicsMode();
    int colour = 1;
    fillBox(0, 0, 639, 349, colour);
    showPage(page0Start);
    std::printf("ready\n");
    std::fflush(stdout);
    const uint32_t stopTick = tickCount() + static_cast<uint32_t>(static_cast<double>(seconds) * ticksPerSecond);
    while (tickCount() < stopTick) {
        waitTicks(1);
        KeyPress key = pollKey();
        if (key.character == 0 && key.scan == 0) continue;
        const int64_t polled = monotonicNs();
        colour = colour == 1 ? 14 : 1;
        fillBox(0, 0, 639, 349, colour);
        std::printf("poll %lld %d\n", static_cast<long long>(polled), key.scan);
        std::fflush(stdout);
    }
    leaveGraphicsMode();
    return 0;
}

}  // namespace tiltblox::probe

int main(int argc, char** argv) {
    using namespace tiltblox::probe;
    const char* usage = "usage: tiltblox-probe clock SECONDS [window] | keys SECONDS\n";
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    char* end = nullptr;
    long seconds = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || seconds <= 0 || seconds > 86400) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "clock") return clockProbe(seconds, argc > 3 && std::strcmp(argv[3], "window") == 0);
    if (mode == "keys") return keyProbe(seconds);
    std::fputs(usage, stderr);
    return 2;
}
