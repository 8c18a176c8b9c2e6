// pitclock.h - the PC timer's 1193182 Hz count worked out from a high-resolution counter (any back end's).
#pragma once

#include <cstdint>

namespace tiltblox {

// PC timer counts in `elapsed` ticks of a counter running at `frequency` Hz, rounded down.
// Exact for any elapsed value: the result never drifts, however long the program runs.
uint64_t pitCountsFromCounter(uint64_t elapsed, uint64_t frequency);

}  // namespace tiltblox
