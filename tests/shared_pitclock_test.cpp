// shared_pitclock_test.cpp - the PC timer count from a performance counter, exact over long runs.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/shared/pitclock.h"

namespace tiltblox {
namespace {

__extension__ typedef unsigned __int128 Wide;

uint64_t exactCounts(uint64_t elapsed, uint64_t frequency) {
    return static_cast<uint64_t>(static_cast<Wide>(elapsed) * backend::pitHz / frequency);
}

// Counters as found on real machines: nanoseconds, a 10 MHz timer, the ACPI timer, a
// 2.4 GHz time-stamp counter, and one running at the PC timer's own rate.
constexpr uint64_t frequencies[] = {1000000000ull, 10000000ull, 3579545ull, 2400000000ull,
                                    backend::pitHz};

TEST(PitClockTest, CountsAreExactForShortAndLongElapsedTimes) {
    for (uint64_t frequency : frequencies) {
        const uint64_t day = frequency * 86400;
        const uint64_t elapsedValues[] = {0, 1, frequency - 1, frequency, frequency + 1, day + 12345,
                                          day * 400 + frequency / 3, uint64_t{1} << 62};
        for (uint64_t elapsed : elapsedValues)
            EXPECT_EQ(pitCountsFromCounter(elapsed, frequency), exactCounts(elapsed, frequency))
                << "frequency " << frequency << " elapsed " << elapsed;
    }
}

TEST(PitClockTest, WholeHoursGiveWholeHoursOfTicksWithoutDrift) {
    for (uint64_t frequency : frequencies) {
        for (uint64_t hours : {1ull, 10ull, 1000ull}) {
            const uint64_t counts = pitCountsFromCounter(frequency * 3600 * hours, frequency);
            EXPECT_EQ(counts, uint64_t{backend::pitHz} * 3600 * hours) << "frequency " << frequency << " hours " << hours;
        }
    }
}

TEST(PitClockTest, CountsNeverGoBackAsTheCounterAdvances) {
    const uint64_t frequency = 3579545;
    uint64_t previous = 0;
    for (uint64_t elapsed = frequency * 7200; elapsed < frequency * 7200 + 20000; elapsed += 7) {
        const uint64_t counts = pitCountsFromCounter(elapsed, frequency);
        ASSERT_GE(counts, previous) << elapsed;
        previous = counts;
    }
}

}  // namespace
}  // namespace tiltblox
