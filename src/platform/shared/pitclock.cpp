// pitclock.cpp - exact conversion between counter ticks and PC timer counts.
#include "platform/shared/pitclock.h"

#include "platform/backend.h"

namespace tiltblox {

// (a * b) / c rounded down, without overflow as long as c * b fits 64 bits, which
// holds for the counters in use (up to a few GHz times 1193182).
namespace {
uint64_t mulDiv(uint64_t a, uint64_t b, uint64_t c) {
    const uint64_t whole = a / c;
    const uint64_t rest = a % c;
    const uint64_t part = rest * b;
    return whole * b + part / c;
}
}  // namespace

uint64_t pitCountsFromCounter(uint64_t elapsed, uint64_t frequency) {
    if (frequency == 0) return 0;
    return mulDiv(elapsed, backend::pitHz, frequency);
}

}  // namespace tiltblox
