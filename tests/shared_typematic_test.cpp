// shared_typematic_test.cpp - the typematic repeat of a held key: its delay, its rate and what stops it.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"

namespace tiltblox {
namespace {

class TypematicTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }

    // The keys in the buffer, read out.
    static std::vector<KeyPress> drain() {
        std::vector<KeyPress> keys;
        while (keyboardWaiting() > 0) keys.push_back(pollKey());
        return keys;
    }
};

// Held for a while in real seconds, as the PC keyboard does it: the press at once, the first
// repeat half a second later, then about 10.9 a second. The clock is stepped a millisecond at
// a time and the buffer read out at each step, so every key is counted with its time.
TEST_F(TypematicTest, AHeldKeyRepeatsAfterHalfASecondAboutElevenTimesASecond) {
    const uint64_t millisecond = backend::pitHz / 1000;
    const auto hold = [&](double seconds, std::vector<double>& times) {
        headless::reset();
        Typematic held;
        const uint64_t start = 5000;
        typematicPress(held, PhysicalKey::right, 0, 0, start);
        for (uint64_t now = start;; now += millisecond) {
            typematicRepeat(held, now);
            const double at = static_cast<double>(now - start) / backend::pitHz;
            for (const KeyPress& key : drain()) {
                EXPECT_EQ(key.scan, scanRight);
                times.push_back(at);
            }
            if (at >= seconds) break;
        }
        typematicRelease(held, PhysicalKey::right);
    };
    struct HoldCase {
        double seconds;
        size_t keys;  // the press and its repeats
    };
    // Repeats fall at 0.5 s + k / 10.9 s; none of these lengths comes within 4 ms of one.
    const HoldCase cases[] = {{0.2, 1}, {0.45, 1}, {0.55, 2}, {1.0, 7}, {2.0, 18}, {5.0, 51}};
    for (const HoldCase& c : cases) {
        std::vector<double> times;
        hold(c.seconds, times);
        EXPECT_EQ(times.size(), c.keys) << "keys from a key held " << c.seconds << " s";
    }
    std::vector<double> times;
    hold(3.0, times);
    ASSERT_GE(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, 0.002) << "the press goes in at once";
    EXPECT_NEAR(times[1], 0.5, 0.002) << "the first repeat comes half a second after the press";
    const double rate = static_cast<double>(times.size() - 2) / (times.back() - times[1]);
    EXPECT_NEAR(rate, 10.9, 0.1) << "repeats a second";
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 1 / 10.9, 0.002) << "between repeat " << i - 1 << " and " << i;
}

TEST_F(TypematicTest, AHeldKeyRepeatsAfterTheDelayAtTheRateUntilReleased) {
    Typematic held;
    ASSERT_TRUE(typematicPress(held, PhysicalKey::left, 0, 0, 1000));
    typematicRepeat(held, 1000 + typematicDelay - 1);
    EXPECT_EQ(drain().size(), 1u) << "only the press before the delay";
    typematicRepeat(held, 1000 + typematicDelay);
    typematicRepeat(held, 1000 + typematicDelay + 3 * typematicPeriod);
    const std::vector<KeyPress> keys = drain();
    ASSERT_EQ(keys.size(), 4u);
    for (const KeyPress& key : keys) EXPECT_EQ(key.scan, scanLeft);
    typematicRelease(held, PhysicalKey::right);  // another key let go: still held
    typematicRepeat(held, 1000 + typematicDelay + 4 * typematicPeriod);
    EXPECT_EQ(drain().size(), 1u);
    typematicRelease(held, PhysicalKey::left);
    typematicRepeat(held, 1000 + typematicDelay + 20 * typematicPeriod);
    EXPECT_TRUE(drain().empty());
}

TEST_F(TypematicTest, TheLastKeyPressedRepeatsAndALongStallDoesNotFloodTheBuffer) {
    Typematic held;
    typematicPress(held, PhysicalKey::left, 0, 0, 0);
    typematicPress(held, letterKey('p'), 'p', keyMod::capsLock, 10);
    drain();
    typematicRepeat(held, 10 + typematicDelay + 1000 * typematicPeriod);
    const std::vector<KeyPress> keys = drain();
    EXPECT_EQ(keys.size(), static_cast<size_t>(keyBufferSize));
    for (const KeyPress& key : keys) EXPECT_EQ(key.character, 'P');
    // One period after the stall, one more repeat: the schedule starts again from now.
    typematicRepeat(held, 10 + typematicDelay + 1001 * typematicPeriod);
    EXPECT_EQ(drain().size(), 1u);
}

// Up and down pressed while left or right is held go in once and leave the move repeating;
// any other key takes the repeat over, as on the PC.
TEST_F(TypematicTest, UpAndDownLeaveAHeldMoveRepeating) {
    struct SlipCase {
        PhysicalKey held;
        PhysicalKey slip;
        unsigned mods;
        int repeatingScan;  // what repeats afterwards
    };
    const SlipCase cases[] = {
        {PhysicalKey::right, PhysicalKey::down, 0, scanRight},
        {PhysicalKey::left, PhysicalKey::up, 0, scanLeft},
        {PhysicalKey::right, static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::keypad1) + 1), 0, scanRight},  // keypad 2
        {PhysicalKey::right, static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::keypad1) + 1), keyMod::numLock, 0x50},
        {PhysicalKey::right, letterKey('x'), 0, 0x2D},
        {PhysicalKey::down, PhysicalKey::right, 0, scanRight},
    };
    const uint64_t second = backend::pitHz;
    for (const SlipCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slip));
        headless::reset();
        Typematic held;
        typematicPress(held, c.held, 0, c.mods, 0);
        typematicPress(held, c.slip, c.slip == letterKey('x') ? 'x' : 0, c.mods, second / 10);
        EXPECT_EQ(drain().size(), 2u) << "both presses go in";
        typematicRepeat(held, second);
        const std::vector<KeyPress> keys = drain();
        ASSERT_FALSE(keys.empty()) << "nothing repeats";
        for (const KeyPress& key : keys) EXPECT_EQ(key.scan, c.repeatingScan);
    }
}

TEST_F(TypematicTest, KeysThatGiveNothingNeitherPushNorRepeat) {
    Typematic held;
    EXPECT_FALSE(typematicPress(held, PhysicalKey::leftShift, 0, keyMod::shift, 0));
    typematicRepeat(held, 10 * typematicDelay);
    EXPECT_TRUE(drain().empty());
    typematicPress(held, PhysicalKey::space, 0, 0, 0);
    typematicStop(held);
    typematicRepeat(held, 10 * typematicDelay);
    EXPECT_EQ(drain().size(), 1u);
}

// A browser tells the character the player's layout typed: answers and initials follow it,
// whatever the key's place; moves and combinations follow the place.
TEST(TypedKeyTest, TheCharacterTypedDecidesWhatEntersNotThePlace) {
    struct Case {
        const char* what;
        PhysicalKey key;
        int typed;
        unsigned mods;
        int character;
        int scan;
    };
    const Case cases[] = {
        {"a letter", letterKey('a'), 'a', 0, 'a', 0x1E},
        {"an upper-case letter sent without Shift", letterKey('a'), 'A', 0, 'A', 0x1E},
        {"another layout's letter keeps its place", letterKey('q'), 'a', 0, 'a', 0x10},
        {"a digit typed with Shift (AZERTY)", PhysicalKey::digit1, '1', keyMod::shift, '1', 0x02},
        {"a US shifted character typed without Shift", PhysicalKey::digit1, '&', 0, '&', 0x08},
        {"a character on another place", PhysicalKey::comma, ';', 0, ';', 0x27},
        {"Ctrl with a letter", letterKey('c'), 'c', keyMod::ctrl, 3, 0x2E},
        {"a key that types nothing", PhysicalKey::left, 0, 0, 0, 0x4B},
        {"the space bar", PhysicalKey::space, ' ', 0, ' ', 0x39},
    };
    for (const Case& c : cases) {
        KeyPress press{-1, -1};
        ASSERT_TRUE(translateTypedKey(c.key, c.typed, c.mods, press)) << c.what;
        EXPECT_EQ(press.character, c.character) << c.what;
        EXPECT_EQ(press.scan, c.scan) << c.what;
    }
    KeyPress press{0, 0};
    EXPECT_FALSE(translateTypedKey(PhysicalKey::leftShift, 0, keyMod::shift, press)) << "Shift on its own";
}

}  // namespace
}  // namespace tiltblox
