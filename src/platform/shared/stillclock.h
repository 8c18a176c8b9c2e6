// stillclock.h - the game's clock that can stand still while the machine's runs on (the help
// card is up, the page is hidden): it lags the machine's clock by the time it stood still,
// and while it stands it stays where it stopped. Safe to read from other threads.
#pragma once

#include <atomic>
#include <cstdint>

namespace tiltblox {

struct StillClock {
    std::atomic<uint64_t> behind{0};     // machine time it stood still, all told
    std::atomic<bool> still{false};
    std::atomic<uint64_t> stoppedAt{0};  // the game's time when it stopped
    uint64_t stillSince = 0;             // the machine's time then
    // A recording watched fast: from `fastFrom` (machine time the game ran) on, the game's
    // clock counts `speed` times as fast from `fastBase`.
    std::atomic<uint64_t> fastBase{0};
    std::atomic<uint64_t> fastFrom{0};
    std::atomic<int> speed{1};
};

// The game's time at the machine's `now`.
uint64_t gameTimeAt(const StillClock& clock, uint64_t now);
// How far the game's clock is behind the machine's at `now`.
uint64_t gameTimeBehind(const StillClock& clock, uint64_t now);
// Stands still from the machine's `now`, or goes on from it; false when it already did.
bool standStillAt(StillClock& clock, uint64_t now);
bool goOnAt(StillClock& clock, uint64_t now);
// From the machine's `now` the game's clock runs `factor` times as fast (1: as it should);
// or starts again from 0.
void runFasterAt(StillClock& clock, uint64_t now, int factor);
void startAgainAt(StillClock& clock, uint64_t now);

}  // namespace tiltblox
