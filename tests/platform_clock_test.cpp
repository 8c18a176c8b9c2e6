// platform_clock_test.cpp - the random generator, its seeding and the time of day.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace tiltblox {
namespace {

// Checks the random generator's exact states and the clock's arithmetic against worked values. The
// platform is reset before each test, so the first draw starts from a known state. Tests that need
// a certain time set the start clock themselves.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
};

TEST_F(ClockTest, GeneratorStartsAtItsFixedStateAndStepsAsTheCongruenceSays) {
    EXPECT_EQ(randomState(), 0x050000u);
    float first = random();
    EXPECT_EQ(randomState(), 0xB49EC3u);
    // 0xB49EC3 is 11837123, and a draw is the new state divided by 2^24 = 16777216.
    EXPECT_FLOAT_EQ(first, 11837123.0f / 16777216.0f);
    EXPECT_NEAR(first, 0.7055475, 1e-7);
    float second = random();
    EXPECT_EQ(randomState(), 0x888E7Au);
    EXPECT_NEAR(second, 0.5334240, 1e-7);
}

TEST_F(ClockTest, ResetOfThePlatformRestoresTheStartState) {
    random();
    random();
    headless::reset();
    EXPECT_EQ(randomState(), 0x050000u);
}

TEST_F(ClockTest, ReseedReplacesTheMiddleBitsAndKeepsTheLowByte) {
    reseed(3600.25);
    // The middle bits 0x602C equal 0x40AC xor 0x2080, the two leading 16-bit words of 3600.25 as a
    // double.
    EXPECT_EQ(randomState(), 0x602C00u);

    // After a draw the low byte differs, so the same seed gives a different state.
    random();
    uint32_t lowByte = randomState() & 0xFF;
    reseed(3600.25);
    EXPECT_EQ(randomState(), 0x602C00u | lowByte);
    EXPECT_NE(lowByte, 0u);

    setRandomState(0xABCDEF);
    reseed(0.0);  // all bits zero
    EXPECT_EQ(randomState(), 0x0000EFu);
}

TEST_F(ClockTest, DrawsOfOneToNTakeTheWholePartOfTheProduct) {
    // The whole part is 7, and 1 is added to bring the range to 1 to n.
    EXPECT_EQ(randomUpTo(10), 8);  // 0.7055 * 10
    EXPECT_EQ(randomUpTo(10), 6);  // 0.5334 * 10
    setRandomState(0);
    for (int i = 0; i < 2000; i++) {
        int n = 1 + i % 12;
        int value = randomUpTo(n);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, n);
    }
}

TEST_F(ClockTest, SecondsSinceMidnightAndReseedFromTheClock) {
    headless::setStartClock(1, 0, 0, 25);
    // One hour and 25 hundredths, which a float holds exactly.
    EXPECT_EQ(secondsSinceMidnight(), 3600.25f);
    reseedFromClock();
    EXPECT_EQ(randomState(), 0x602C00u);
}

TEST_F(ClockTest, TimeOfDayTextRoundsToTheNearestSecond) {
    struct Case {
        int h, m, s, c;
        const char* text;
    };
    const Case cases[] = {
        {10, 15, 7, 49, "10:15:07"}, {10, 15, 59, 50, "10:16:00"}, {9, 59, 59, 99, "10:00:00"},
        {23, 59, 59, 50, "24:00:00"}, {23, 59, 59, 49, "23:59:59"}, {0, 0, 0, 0, "00:00:00"},
        {12, 34, 56, 50, "12:34:57"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh platform, so no earlier clock setting carries over.
        headless::reset();
        headless::setStartClock(c.h, c.m, c.s, c.c);
        EXPECT_EQ(timeOfDayText(), c.text) << c.h << ":" << c.m << ":" << c.s << "." << c.c;
    }
}

TEST_F(ClockTest, TimeOfDayFollowsTheVirtualClockAndPassesMidnight) {
    headless::setStartClock(23, 59, 58, 0);
    waitSeconds(1);  // 18 ticks, about 0.989 s
    EXPECT_EQ(timeOfDayText(), "23:59:59");
    waitSeconds(1);
    EXPECT_EQ(timeOfDayText(), "24:00:00");  // 23:59:59.97, rounded up
    waitSeconds(1);
    EXPECT_EQ(timeOfDayText(), "00:00:01");  // 00:00:00.96
    // Three waits make about 2.967 s, two of which lead up to midnight; the remaining 0.967 is cut
    // to whole hundredths.
    EXPECT_FLOAT_EQ(secondsSinceMidnight(), 0.96f);
}

}  // namespace
}  // namespace tiltblox
