// platform_timing_test.cpp - waits in timer ticks on the virtual clock.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

// Timer counts in one tick, used both to place a wait's start within a tick and to turn its length
// into ticks.
constexpr uint64_t tickCounts = backend::pitCountsPerTick;

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
    // Length of a wait in tick periods, starting `offset` counts into a tick.
    static double waitLength(uint64_t offset, void (*wait)(int), int n) {
        // The reset and the wait to an absolute count give each measurement the same known
        // position within a tick.
        headless::reset();
        backend::waitUntilPit(offset);
        uint64_t before = headless::virtualPit();
        wait(n);
        return static_cast<double>(headless::virtualPit() - before) / tickCounts;
    }
};

TEST_F(TimingTest, ZeroAndNegativeWaitsReturnAtOnce) {
    for (int n : {0, -1, -100}) {
        uint64_t before = headless::virtualPit();
        waitTicks(n);
        waitSeconds(n);
        EXPECT_EQ(headless::virtualPit(), before) << n;
    }
}

TEST_F(TimingTest, TickWaitsEndAtTheNthChangeOfTheTickCount) {
    for (uint64_t offset : {uint64_t{0}, tickCounts / 2, tickCounts - 100}) {
        for (int n : {1, 2, 7}) {
            double length = waitLength(offset, waitTicks, n);
            // The first tick is already partly over, so a wait is shorter than n by that part.
            // From half a tick, n = 2 lasts 1.5 ticks; from offset 0 it lasts the full 2.
            EXPECT_GT(length, n - 1) << "offset " << offset << " n " << n;
            EXPECT_LE(length, n) << "offset " << offset << " n " << n;
            // waitLength leaves the clock where the wait ended, which must be exactly on a tick
            // change.
            EXPECT_EQ(headless::virtualPit() % tickCounts, 0u);
        }
    }
}

TEST_F(TimingTest, SecondWaitsCountEighteenTicks) {
    for (uint64_t offset : {uint64_t{0}, tickCounts / 3, tickCounts - 100}) {
        double one = waitLength(offset, waitSeconds, 1);
        EXPECT_GT(one, 17.0);
        EXPECT_LE(one, 18.0);
        // Eight seconds are one run of 8 * 18 = 144 ticks, so only a single partial tick is lost
        // however long the wait.
        double eight = waitLength(offset, waitSeconds, 8);
        EXPECT_GT(eight, 143.0);
        EXPECT_LE(eight, 144.0);
    }
}

TEST_F(TimingTest, TickCountFollowsTheClock) {
    uint32_t start = tickCount();
    waitTicks(5);
    EXPECT_EQ(tickCount(), start + 5);
    EXPECT_EQ(headless::virtualTick(), start + 5);
}

TEST_F(TimingTest, KeysPressedDuringAWaitStayInTheBuffer) {
    std::vector<headless::ScriptKey> keys = {
        {headless::ScriptKey::When::atTick, 3, 'a', 0x1E},
        {headless::ScriptKey::When::atTick, 4, 'b', 0x30},
    };
    headless::setKeys(keys);
    // Both keys arrive inside these ten ticks; the wait must neither end early nor consume them,
    // and polling returns them in order of arrival.
    waitTicks(10);
    EXPECT_EQ(keyboardWaiting(), 2);
    EXPECT_EQ(pollKey().character, 'a');
    EXPECT_EQ(pollKey().character, 'b');
}

}  // namespace
}  // namespace tiltblox
