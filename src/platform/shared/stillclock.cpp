// stillclock.cpp - the game's clock behind the machine's by the time it stood still.
#include "platform/shared/stillclock.h"

namespace tiltblox {

namespace {

// The game's time after `ran` machine counts of running.
uint64_t scaled(const StillClock& clock, uint64_t ran) {
    const uint64_t from = clock.fastFrom;
    return clock.fastBase + (ran > from ? ran - from : 0) * static_cast<uint64_t>(clock.speed.load());
}

uint64_t ranUntil(const StillClock& clock, uint64_t now) { return (clock.still ? clock.stillSince : now) - clock.behind; }

}  // namespace

uint64_t gameTimeAt(const StillClock& clock, uint64_t now) {
    if (clock.still) return clock.stoppedAt;
    return scaled(clock, now - clock.behind);
}

uint64_t gameTimeBehind(const StillClock& clock, uint64_t now) {
    return clock.still ? now - clock.stoppedAt : clock.behind.load();
}

bool standStillAt(StillClock& clock, uint64_t now) {
    if (clock.still) return false;
    clock.stillSince = now;
    clock.stoppedAt = scaled(clock, now - clock.behind);  // the game's time at `now`: it never runs back
    clock.still = true;
    return true;
}

bool goOnAt(StillClock& clock, uint64_t now) {
    if (!clock.still) return false;
    clock.behind += now - clock.stillSince;
    clock.still = false;
    return true;
}

void runFasterAt(StillClock& clock, uint64_t now, int factor) {
    const uint64_t ran = ranUntil(clock, now);
    clock.fastBase = clock.still ? clock.stoppedAt.load() : scaled(clock, ran);
    clock.fastFrom = ran;
    clock.speed = factor < 1 ? 1 : factor;
}

void startAgainAt(StillClock& clock, uint64_t now) {
    clock.fastBase = 0;
    clock.fastFrom = ranUntil(clock, now);
    if (clock.still) clock.stoppedAt = 0;
}

}  // namespace tiltblox
