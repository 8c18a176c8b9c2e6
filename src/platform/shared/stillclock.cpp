// stillclock.cpp - the game's clock behind the machine's by the time it stood still.
#include "platform/shared/stillclock.h"

namespace tiltblox {

uint64_t gameTimeAt(const StillClock& clock, uint64_t now) {
    if (clock.still) return clock.stoppedAt;
    return now - clock.behind;
}

uint64_t gameTimeBehind(const StillClock& clock, uint64_t now) {
    return clock.still ? now - clock.stoppedAt : clock.behind.load();
}

bool standStillAt(StillClock& clock, uint64_t now) {
    if (clock.still) return false;
    clock.stillSince = now;
    clock.stoppedAt = now - clock.behind;  // the game's time at `now`: it never runs back
    clock.still = true;
    return true;
}

bool goOnAt(StillClock& clock, uint64_t now) {
    if (!clock.still) return false;
    clock.behind += now - clock.stillSince;
    clock.still = false;
    return true;
}

}  // namespace tiltblox
