// shared_typematic_test.cpp - the typematic repeat of a held key: its delay, its rate and what stops it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tiltblox
