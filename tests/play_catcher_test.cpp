// play_catcher_test.cpp - the input hub: moving the catcher, the catch of a block, the
// command keys, and the elapsed-time check that ends a catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "screen_check.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

constexpr int keypad4Scan = 0x4B;
constexpr int keypad6Scan = 0x4D;

// A key as the keyboard queue holds it: a character code and a scan code.
struct Key {
    int character;
    int scan;
};
// Arrow keys carry character 0 and are known by their scan code alone, whereas the keypad digits
// below carry their digit as well. Both kinds must move the catcher.
const Key left{0, scanLeft};
const Key right{0, scanRight};
const Key kp4{'4', keypad4Scan};
const Key kp6{'6', keypad6Scan};
const Key space{' ', 0x39};

using test::spriteShownAt;

// Marks a lane full the way the play field does: its last chute cell is painted.
void fillLane(int lane) { floodFill(tables.chuteX[lane][4], tables.chuteY[lane][4], 2, 7); }

// The play field as play sees it: page 0 shown and the text page.
void preparePlay(const std::string& clock = "10:00:00.00") {
    test::prepareGameScreen(clock);
    showPage(page0Start);
}

// Queues the keys in order before the input is serviced. Outside a catch one call of serviceInput
// takes one key; during a catch a single call can work through several.
void pushKeys(const std::vector<Key>& keys) {
    for (const Key& key : keys) keyboardPush(key.character, key.scan);
}

// Fixture for the catcher tests, which drive serviceInput in its two ways of working. With no
// catch pending it handles a key and returns; with one pending it stays inside the call until the
// block is let go, the time is up or the level ends.
class CatcherTest : public ::testing::Test {
protected:
    void SetUp() override { preparePlay(); }

    // A red block at the foot of the ramp in `lane`, the catcher under it, about to be caught.
    void prepareCatch(int lane, int colour = 4) {
        // The catcher and the block must be in the same lane, and caughtSlot must name the slot
        // that holds the block. With catchPending at 1 the next serviceInput runs the catch and
        // sets it back to 0. No key is queued here, so a test that adds none sees the catch run
        // out on time.
        game.catcherLane = static_cast<int16_t>(lane);
        drawSprite(tables.catcherX[lane], 78, sprites.catcherSprite);
        RampBlock& block = game.rampBlocks[1];
        block.lane = static_cast<int16_t>(lane);
        block.colour = static_cast<int16_t>(colour);
        block.step = 7;
        game.catchPending = 1;
        game.caughtSlot = 1;
    }

    test::ScratchFolder folder;
};

TEST(ElapsedTest, DifferencesOfTimesOfDay) {
    struct Case {
        std::string start, finish, expected;
    };
    // In the fourth case both fields borrow: 05 - 15 gives 50 seconds, 10 - 30 less the borrow
    // gives 39 minutes, and one hour is left. A time that is not eight characters long gives
    // ERROR, padded to the eight characters of a normal result.
    const std::vector<Case> cases = {
        {"23:59:58", "00:00:01", "00:00:03"},  // the day wraps
        {"10:00:00", "10:00:02", "00:00:02"},
        {"10:59:59", "11:00:01", "00:00:02"},  // borrow through minutes and hours
        {"09:30:15", "11:10:05", "01:39:50"},
        {"12:00:00", "12:00:00", "00:00:00"},
        {"23:59:59", "24:00:00", "00:00:01"},  // the time text of the last half second
        {"10:00:0", "10:00:02", "ERROR   "},
        {"10:00:00", "", "ERROR   "},
    };
    for (const Case& c : cases) {
        // The old text must be replaced in the error cases too, so the result starts with
        // something that no case expects.
        std::string result = "junk";
        ELAPSED(c.start, c.finish, result);
        EXPECT_EQ(result, c.expected) << c.start << " -> " << c.finish;
    }
}

TEST_F(CatcherTest, FreeCatcherMovesOneLanePerKeyAndStopsAtTheEdges) {
    struct Case {
        int startLane;
        std::vector<Key> keys;
        int expectedLane;
    };
    const std::vector<Case> cases = {
        {5, {left}, 4},     {5, {right}, 6},         {1, {left}, 1},  {10, {right}, 10},
        {3, {kp4}, 2},      {3, {kp6}, 4},           {5, {space}, 5}, {5, {{'x', 0x2D}}, 5},
        {2, {left, left, left}, 1},
    };
    for (const Case& c : cases) {
        game.catcherLane = static_cast<int16_t>(c.startLane);
        // The lane is set by hand, so the sprite is drawn by hand too; otherwise the check that it
        // leaves its old place would pass without anything being erased.
        drawSprite(tables.catcherX[c.startLane], 78, sprites.catcherSprite);
        pushKeys(c.keys);
        // One call for each key. From lane 2, three left keys give lane 1 after the first call,
        // and the other two change nothing.
        for (size_t i = 0; i < c.keys.size(); i++) serviceInput();
        EXPECT_EQ(game.catcherLane, c.expectedLane) << "from lane " << c.startLane;
        EXPECT_TRUE(spriteShownAt(tables.catcherX[c.expectedLane], 78, sprites.catcherSprite));
        // A catcher that did not move still stands in its start lane, so the erase check applies
        // only after a move.
        if (c.expectedLane != c.startLane) {
            EXPECT_FALSE(spriteShownAt(tables.catcherX[c.startLane], 78, sprites.catcherSprite));
        }
        // Keys that have no effect, such as x or a move past the edge, are taken from the queue
        // all the same.
        EXPECT_EQ(keyboardWaiting(), 0);
        // Wipes the catcher before the next case draws it in another lane.
        drawSprite(tables.catcherX[game.catcherLane], 78, sprites.catcherBlank);
    }
}

TEST_F(CatcherTest, SpaceOutsideACatchScoresNothing) {
    game.catcherLane = 4;
    pushKeys({space});
    serviceInput();
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.levelPoints, 0);
}

// Once the level is over serviceInput leaves the queue alone: both keys are still waiting after
// two calls, and the catcher has not moved.
TEST_F(CatcherTest, NoKeyIsReadOnceTheLevelIsOver) {
    game.levelOver = 1;
    game.catcherLane = 4;
    pushKeys({left, {'p', 0x19}});
    serviceInput();
    serviceInput();
    EXPECT_EQ(keyboardWaiting(), 2);
    EXPECT_EQ(game.catcherLane, 4);
    // Nor does a pending catch run.
    prepareCatch(4);
    game.levelOver = 1;
    serviceInput();
    EXPECT_EQ(game.catchPending, 1);
}

TEST_F(CatcherTest, CommandLettersOpenTheirScreensOnlyOutsideACatch) {
    // Pause, score board and quit each wait for a key; the scripted "n" is taken by them.
    for (int letter : {'P', 'p', 'C', 'c', 'Q', 'q'}) {
        preparePlay();
        game.catcherLane = 3;
        // The script holds a single key for whoever waits first. If the command opens its screen,
        // that screen uses it up, and for quit the n also means the game goes on.
        test::setKeyScript("wait n\n");
        pushKeys({{letter, 0}});
        serviceInput();
        EXPECT_EQ(game.levelOver, 0) << static_cast<char>(letter);
        EXPECT_EQ(shownPage(), 0) << static_cast<char>(letter);
        // The script is now empty, so another wait has no key to return and stops the run. A
        // normal return here would mean that the command never waited for its key.
        EXPECT_THROW(waitKey(), headless::Stop) << static_cast<char>(letter) << " did not read its key";

        preparePlay();
        test::setKeyScript("wait n\n");
        prepareCatch(3);
        pushKeys({{letter, 0}});
        serviceInput();
        EXPECT_EQ(game.catchPending, 0);
        // During a catch the letter must be ignored, so the scripted n is still there for this
        // wait.
        EXPECT_EQ(waitKey().character, 'n') << static_cast<char>(letter) << " acted during a catch";
    }
    for (int letter : {'S', 's'}) {
        preparePlay();
        game.catcherLane = 3;
        pushKeys({{letter, 0}});
        serviceInput();
        EXPECT_EQ(game.soundOff, 1);
        pushKeys({{letter, 0}});
        serviceInput();
        EXPECT_EQ(game.soundOff, 0);

        prepareCatch(3);
        // The sound is on again after the second toggle above, so a toggle during the catch would
        // show as 1.
        pushKeys({{letter, 0}});
        serviceInput();
        EXPECT_EQ(game.soundOff, 0) << "sound toggled during a catch";
    }
}

TEST_F(CatcherTest, CaughtBlockIsCarriedOverFullLanes) {
    struct Case {
        std::vector<int> fullLanes;
        int startLane;
        std::vector<Key> keys;
        int expectedLane;
    };
    // Full lanes are jumped, not entered: with 4 and 5 full, one left key goes from 6 to 3. If no
    // open lane remains on that side, as with 1 to 5 full, the catcher stays. The last case goes
    // 7, 6, 7, 8 within one catch.
    const std::vector<Case> cases = {
        {{}, 6, {left}, 5},
        {{4, 5}, 6, {left}, 3},
        {{1, 2, 3, 4, 5}, 6, {left}, 6},
        {{7, 8}, 6, {right}, 9},
        {{7, 8, 9, 10}, 6, {right}, 6},
        {{}, 1, {left}, 1},
        {{}, 10, {right}, 10},
        {{}, 6, {kp4, kp4}, 4},
        {{2}, 3, {kp4}, 1},
        {{}, 6, {kp6}, 7},
        {{}, 6, {right, left, right, right}, 8},
    };
    for (const Case& c : cases) {
        // A fresh screen empties the lanes that the previous case filled; a lane counts as full by
        // what is painted in its chute.
        preparePlay();
        for (int lane : c.fullLanes) fillLane(lane);
        prepareCatch(c.startLane);
        pushKeys(c.keys);
        serviceInput();
        EXPECT_EQ(game.catcherLane, c.expectedLane) << "from lane " << c.startLane;
        // The block must change lanes together with the catcher, or it would go down a chute other
        // than the one shown.
        EXPECT_EQ(game.rampBlocks[1].lane, c.expectedLane);
        EXPECT_EQ(game.catchPending, 0);
        EXPECT_EQ(game.holdExit, "");
        EXPECT_TRUE(spriteShownAt(tables.catcherX[c.expectedLane], 78, sprites.catcherSprite));
        EXPECT_FALSE(spriteShownAt(tables.heldBlockX[c.expectedLane], 90, sprites.heldSprites[1]));
        // Carrying a block, or waiting until the time is up, earns nothing; the point is for
        // letting go with the space key.
        EXPECT_EQ(game.score, 0);
    }
}

TEST_F(CatcherTest, SpaceLetsTheBlockGoForExactlyOnePoint) {
    game.score = 120;
    game.levelPoints = 20;
    prepareCatch(5);
    // The first left key moves from 5 to 4 and the space ends the catch there. Had the remaining
    // two been read as well, the catcher would stand in lane 2.
    pushKeys({left, space, left, left});
    serviceInput();
    EXPECT_EQ(game.catcherLane, 4);
    EXPECT_EQ(game.rampBlocks[1].lane, 4);
    EXPECT_EQ(game.score, 121);
    EXPECT_EQ(game.levelPoints, 21);
    EXPECT_EQ(keyboardWaiting(), 2);  // the keys after the space are left for play
}

TEST_F(CatcherTest, HeldBlockShowsInTheCatcherDuringTheCatch) {
    prepareCatch(5, 13);
    pushKeys({right});
    // Stops the run in the middle of the catch, when the held block can still be seen. Ten ticks
    // are about half a second, well before the time limit.
    headless::setStopTick(headless::virtualTick() + 10);
    EXPECT_THROW(serviceInput(), headless::Stop);
    EXPECT_EQ(game.catcherLane, 6);
    // The held sprite goes with the block's colour: number 4 for colour 13 here, number 1 for
    // colour 4 in the carrying test.
    EXPECT_TRUE(spriteShownAt(tables.heldBlockX[6], 90, sprites.heldSprites[4]));
    EXPECT_FALSE(spriteShownAt(tables.heldBlockX[5], 90, sprites.heldSprites[4]));
    EXPECT_FALSE(spriteShownAt(tables.catcherX[5], 78, sprites.catcherSprite));
}

TEST_F(CatcherTest, CatchEndsWhenTheElapsedTimeFirstShowsTwoSeconds) {
    struct Case {
        std::string clock;
        double expectedSeconds;  // from the rounded start second to the text showing +2
    };
    // Times are compared as text rounded to whole seconds, so the length depends on the fraction
    // at the start. From 0.10 the start reads 00 and the text shows 02 from 1.50 on, which is 1.4
    // seconds. From 0.70 it reads 01 and 03 shows from 2.50 on, which is 1.8.
    const std::vector<Case> cases = {
        {"10:00:00.10", 1.4},
        {"10:00:00.70", 1.8},
        {"10:59:59.80", 1.7},
        {"23:59:59.20", 1.3},
    };
    for (const Case& c : cases) {
        preparePlay(c.clock);
        prepareCatch(5);
        double before = secondsSinceMidnight();
        serviceInput();
        double after = secondsSinceMidnight();
        // The last case passes midnight, where the seconds start again from 0, so a whole day is
        // added back.
        if (after < before) after += 86400;
        // The tolerance is just over one timer tick, about 0.055 seconds.
        EXPECT_NEAR(after - before, c.expectedSeconds, 0.06) << c.clock;
        EXPECT_EQ(game.catchPending, 0);
        EXPECT_EQ(game.catcherLane, 5);
        EXPECT_EQ(game.rampBlocks[1].lane, 5);
    }
}

TEST_F(CatcherTest, CatchInAFullLaneMovesToARandomOpenLane) {
    struct Case {
        std::vector<int> fullLanes;
        int startLane;
        std::vector<int> allowed;
    };
    // The start lane is full in each case. The last two leave a single lane open, so the random
    // choice has just one valid result.
    const std::vector<Case> cases = {
        {{3}, 3, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {{1, 2, 3, 4, 5, 6, 8, 9, 10}, 2, {7}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, {10}},
    };
    for (const Case& c : cases) {
        preparePlay();
        for (int lane : c.fullLanes) fillLane(lane);
        prepareCatch(c.startLane);
        serviceInput();
        int lane = game.catcherLane;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), lane), c.allowed.end()) << lane;
        EXPECT_EQ(game.rampBlocks[1].lane, lane);
        EXPECT_TRUE(spriteShownAt(tables.catcherX[lane], 78, sprites.catcherSprite));
        EXPECT_FALSE(spriteShownAt(tables.catcherX[c.startLane], 78, sprites.catcherSprite));
    }
}

TEST_F(CatcherTest, CatchWithEveryLaneFullEndsTheLevelWithoutLettingGo) {
    for (int lane = 1; lane <= 10; lane++) fillLane(lane);
    prepareCatch(4);
    uint32_t before = headless::virtualTick();
    serviceInput();
    EXPECT_EQ(game.levelOver, 1);
    EXPECT_EQ(game.catchPending, 0);
    EXPECT_EQ(game.rampBlocks[1].lane, 4);
    // At most one tick may pass: with no open lane to move to, the catch must end at once and not
    // wait for its time limit.
    EXPECT_LE(headless::virtualTick() - before, 1u);
}

TEST_F(CatcherTest, MysteryBlockTakesARealColourWhenCaught) {
    for (uint32_t seed : {0x050000u, 0x123456u, 0xABCDEFu, 0x777777u, 0x000001u}) {
        preparePlay();
        prepareCatch(5, 0);
        // The seed is set after the preparation, directly before the catch that draws the colour,
        // so that nothing else uses up random numbers in between.
        setRandomState(seed);
        serviceInput();
        int colour = game.rampBlocks[1].colour;
        EXPECT_TRUE(colour == 4 || colour == 9 || colour == 2 || colour == 13 || colour == 14) << colour;
        // Colour 0 marks the mystery block. The colour drawn has to reach both the ramp block and
        // heldColour, or the block shown and the block dropped could differ.
        EXPECT_EQ(game.heldColour, colour);
    }
}

}  // namespace
}  // namespace tiltblox
