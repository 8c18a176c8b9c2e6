// platform_keyboard_test.cpp - the key buffer, key reads and key translation.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

using When = headless::ScriptKey::When;

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
};

TEST_F(KeyboardTest, PollReturnsNothingAtOnceFromAnEmptyBuffer) {
    uint64_t before = headless::virtualPit();
    KeyPress key = pollKey();
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(key.scan, 0);
    EXPECT_EQ(headless::virtualPit(), before);
}

TEST_F(KeyboardTest, KeysAreTranslatedAsTheyAreRead) {
    struct Case {
        int character, scan;
        int wantCharacter, wantScan;
    };
    const Case cases[] = {
        {0, scanLeft, 0, scanLeft},        // keypad cursor key
        {0xE0, scanLeft, 0, scanLeft},     // grey cursor key of an enhanced keyboard
        {0xE0, scanRight, 0, scanRight},
        {0xE0, 0, 0xE0, 0},                // a typed character 0xE0 stays
        {'5', 0x4C, 0, 0xFF},              // keypad centre while it types digits
        {'5', 0x06, '5', 0x06},            // the 5 of the top row stays
        {'4', 0x4B, '4', 0x4B},            // keypad 4 typing a digit stays
        {'y', 0x15, 'y', 0x15},
        {13, 0x1C, 13, 0x1C},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(keyboardPush(c.character, c.scan));
        KeyPress key = pollKey();
        EXPECT_EQ(key.character, c.wantCharacter) << c.character << "/" << c.scan;
        EXPECT_EQ(key.scan, c.wantScan) << c.character << "/" << c.scan;
        ASSERT_TRUE(keyboardPush(c.character, c.scan));
        key = waitKey();
        EXPECT_EQ(key.character, c.wantCharacter) << c.character << "/" << c.scan;
        EXPECT_EQ(key.scan, c.wantScan) << c.character << "/" << c.scan;
    }
}

TEST_F(KeyboardTest, TheBufferHoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < keyBufferSize; i++) EXPECT_TRUE(keyboardPush('a' + i, 0x10 + i));
    EXPECT_FALSE(keyboardPush('z', 0x2C));
    EXPECT_EQ(keyboardWaiting(), keyBufferSize);
    for (int i = 0; i < keyBufferSize; i++) EXPECT_EQ(pollKey().character, 'a' + i);
    EXPECT_EQ(pollKey().character, 0);
    // The ring wraps around correctly after being emptied part-way.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 10; i++) keyboardPush('0' + i, 2 + i);
        for (int i = 0; i < 10; i++) ASSERT_EQ(pollKey().character, '0' + i);
    }
}

TEST_F(KeyboardTest, FlushEmptiesTheBuffer) {
    keyboardPush('a', 0x1E);
    keyboardPush(0, scanLeft);
    flushKeyboard();
    EXPECT_EQ(keyboardWaiting(), 0);
    EXPECT_EQ(pollKey().character, 0);
}

TEST_F(KeyboardTest, KeyFromSetDiscardsOtherKeysAndLeavesLaterOnes) {
    keyboardPush('x', 0x2D);
    keyboardPush('L', 0x26);
    keyboardPush(0xE0, scanLeft);
    EXPECT_EQ(waitKeyFromSet("LldDeE"), "L");
    ASSERT_EQ(keyboardWaiting(), 1);
    KeyPress left = pollKey();
    EXPECT_EQ(left.character, 0);
    EXPECT_EQ(left.scan, scanLeft);
}

TEST_F(KeyboardTest, KeyFromSetAnswersInUpperCase) {
    struct Case {
        const char* set;
        std::vector<int> keys;
        const char* answer;
    };
    const Case cases[] = {
        {"yYnN", {'n'}, "N"},
        {"YyNn", {'q', 0, 'y'}, "Y"},
        {"PpYygGBbRr", {'1', 'g'}, "G"},
        {"yN", {'y', 'n'}, "N"},  // a lower-case letter in the set never matches by itself
        {"", {0, 'k'}, "K"},     // an empty set takes any key with a character
        {"5", {'5'}, "5"},
    };
    for (const Case& c : cases) {
        headless::reset();
        for (int character : c.keys) keyboardPush(character, character == 0 ? scanRight : 0x20);
        EXPECT_EQ(waitKeyFromSet(c.set), c.answer) << c.set;
        EXPECT_EQ(keyboardWaiting(), 0) << c.set;
    }
}

TEST_F(KeyboardTest, AnyKeyReturnsTheCharacterEvenWhenThereIsNone) {
    keyboardPush(0xE0, scanLeft);
    keyboardPush('q', 0x10);
    EXPECT_EQ(waitAnyKey(), std::string(1, '\0'));
    EXPECT_EQ(waitAnyKey(), "q");
}

TEST_F(KeyboardTest, WaitingForAKeyRunsTheClockToTheNextScriptedKey) {
    headless::setKeys({{When::atTick, 40, 'a', 0x1E},
                       {When::afterPrevious, 10, 'b', 0x30},
                       {When::atWait, 0, 'c', 0x2E}});
    EXPECT_EQ(waitKey().character, 'a');
    EXPECT_EQ(headless::virtualTick(), 40u);
    EXPECT_EQ(pollKey().character, 0);  // 'b' is not due before tick 50
    waitTicks(20);
    EXPECT_EQ(headless::virtualTick(), 60u);
    // 'b' arrived at tick 50 during the wait; 'c' only comes when the program blocks.
    EXPECT_EQ(keyboardWaiting(), 1);
    EXPECT_EQ(pollKey().character, 'b');
    EXPECT_EQ(pollKey().character, 0);
    EXPECT_EQ(waitKey().character, 'c');
    EXPECT_EQ(headless::virtualTick(), 60u);
    try {
        waitKey();
        FAIL() << "no key was left";
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, "keys");
        EXPECT_EQ(stop.status, 0);
    }
}

TEST_F(KeyboardTest, AKeyAfterAWaitKeyCountsFromItsDelivery) {
    headless::setKeys({{When::atWait, 0, 'a', 0x1E}, {When::afterPrevious, 5, 'b', 0x30}});
    waitTicks(30);
    EXPECT_EQ(keyboardWaiting(), 0);
    EXPECT_EQ(waitKey().character, 'a');
    EXPECT_EQ(waitKey().character, 'b');
    EXPECT_EQ(headless::virtualTick(), 35u);
}

// A back end reads what the game listens for from the key reads themselves: each wait
// names its answers while it blocks, and the request clears once it is answered.
TEST_F(KeyboardTest, EachKeyReadTellsTheBackEndWhatItListensFor) {
    struct Case {
        const char* name;
        void (*read)();
        KeyWant want;
        const char* keys;
        std::vector<int> colours;
    };
    const Case cases[] = {
        {"offer", [] { waitKeyFromSet("LldDeE"); }, KeyWant::oneOf, "LDE", {}},
        {"colour", [] { waitKeyFromSet("PpYygGBbRr"); }, KeyWant::oneOf, "PYGBR", {}},
        {"colours shown", [] { waitKeyFromSet("BbRr", {9, 4}); }, KeyWant::oneOf, "BR", {9, 4}},
        {"any key", [] { waitAnyKey(); }, KeyWant::anyKey, "", {}},
        {"any key or save", [] { waitAnyKey("s"); }, KeyWant::anyKey, "S", {}},
        {"typing", [] { waitKey(); }, KeyWant::typing, "", {}},
    };
    for (const Case& c : cases) {
        headless::reset();
        uint64_t before = keysWanted().serial;
        try {
            c.read();
            ADD_FAILURE() << c.name << ": no key was scripted";
        } catch (const headless::Stop&) {
        }
        EXPECT_EQ(keysWanted().want, c.want) << c.name;
        EXPECT_EQ(keysWanted().keys, c.keys) << c.name;
        EXPECT_EQ(keysWanted().colours, c.colours) << c.name;
        EXPECT_GT(keysWanted().serial, before) << c.name;
    }

    headless::reset();
    headless::setKeys({{When::atWait, 0, 'x', 0x2D}, {When::atWait, 0, 'n', 0x31}});
    EXPECT_EQ(waitKeyFromSet("YyNn"), "N");  // 'x' is passed over; the prompt still stands
    EXPECT_EQ(keysWanted().want, KeyWant::none);
    pollKey();
    EXPECT_EQ(keysWanted().want, KeyWant::play);
    uint64_t serial = keysWanted().serial;
    pollKey();
    EXPECT_EQ(keysWanted().serial, serial);  // polling on changes nothing
    flushKeyboard();
    EXPECT_EQ(keysWanted().want, KeyWant::none);
}

}  // namespace
}  // namespace tiltblox
