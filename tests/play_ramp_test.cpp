// play_ramp_test.cpp - the falling blocks: colour choice, the lock-step of the three slots,
// the foot of the ramp, the chutes and the full-field checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

// Tests the falling blocks by painting the field and setting the game state, then running either
// one step of the block logic or the whole play loop. Occupancy lives largely in the picture: a
// lane counts as full when its fourth chute cell is painted, which is what this helper does, while
// laneFull holds flags that are refreshed separately. Tests of the loop set a stop tick and expect
// headless::Stop, after which state, pixels and sound log can be inspected. The screen must be
// prepared before anything is painted.
void fillLane(int lane) { floodFill(tables.chuteX[lane][4], tables.chuteY[lane][4], 2, 7); }

// Reads a point inside the cell, clear of its corner; 15 means empty. Row 10 is the bottom, where
// the first block in a column lands, and row 1 the top.
int probeBin(int column, int row) { return readPixel(tables.binX[column] + 5, tables.binY[row] + 5); }

// A block at the foot of the ramp in slot 1, painted in rows 7 and 8 as the loop leaves it.
void blockAtFoot(int lane, int colour) {
    // The block is always put in slot 1, so callers must pass 1 to leaveRamp.
    RampBlock& block = game.rampBlocks[1];
    block.lane = static_cast<int16_t>(lane);
    block.colour = static_cast<int16_t>(colour);
    block.step = 7;
}

// The chute clicks (100 Hz, one unit) in the sound log, by tick.
std::vector<uint32_t> chuteClickTicks() {
    std::vector<uint32_t> ticks;
    for (const SoundLogEntry& e : soundLog()) {
        // The step clicks of the ramp are also 100 Hz but last two units, so the length is what
        // tells them apart.
        if (e.kind == SoundKind::tone && e.frequency == 100 && e.units == 1) ticks.push_back(e.tick);
    }
    return ticks;
}

class RampTest : public ::testing::Test {
protected:
    // Tests that prepare the screen again in a loop set the values they depend on once more
    // afterwards.
    void SetUp() override {
        test::prepareGameScreen();
        game.level = 1;
        game.stepDelay = 9;
        game.catcherLane = 10;
    }
    // As a member, the folder exists before SetUp runs and lasts until the test is over.
    test::ScratchFolder folder;
};

TEST_F(RampTest, ColourChoiceFollowsTheLevel) {
    struct Case {
        int level;
        int slot;
        double mysteryShare;  // expected share of mystery blocks
    };
    // Level and slot both matter: on level 8 only slot 2 has the higher share, on level 11 slot 3
    // has it and slot 1 does not. Levels 9, 18 and 26 give nothing but mystery blocks.
    const std::vector<Case> cases = {
        {1, 1, 0.0},     {2, 3, 0.0},     {3, 1, 1.0 / 6},  {5, 2, 1.0 / 6},  {6, 1, 0.375},
        {7, 2, 0.375},   {8, 1, 0.375},   {8, 2, 0.5833},   {8, 3, 0.375},    {10, 3, 0.375},
        {11, 3, 0.5833}, {11, 1, 0.375},  {9, 1, 1.0},      {18, 2, 1.0},     {26, 3, 1.0},
    };
    // With 6000 draws the standard deviation of a share is at most about 0.0065, so the tolerance
    // of 0.03 leaves more than four of them.
    const int draws = 6000;
    for (const Case& c : cases) {
        game.level = static_cast<int16_t>(c.level);
        // Each case has its own fixed seed, so a failure can be repeated and does not depend on
        // the cases before it.
        setRandomState(0x050000u + static_cast<uint32_t>(c.level * 977 + c.slot));
        int counts[16] = {};
        for (int i = 0; i < draws; i++) {
            int colour = chooseBlockColour(c.slot);
            // Colour 0 is the mystery block. The assertion also keeps a stray value from indexing
            // outside counts.
            ASSERT_TRUE(colour == 0 || colour == 2 || colour == 4 || colour == 9 || colour == 13 || colour == 14)
                << colour;
            counts[colour]++;
        }
        double share = static_cast<double>(counts[0]) / draws;
        // Shares of 0 and 1 are rules, not chances, so a single draw that breaks them must fail.
        if (c.mysteryShare == 0.0 || c.mysteryShare == 1.0) {
            EXPECT_EQ(share, c.mysteryShare) << "level " << c.level << " slot " << c.slot;
        } else {
            EXPECT_NEAR(share, c.mysteryShare, 0.03) << "level " << c.level << " slot " << c.slot;
        }
        if (c.mysteryShare < 1.0) {
            // The five real colours split the rest evenly: a mystery share of 0.375 leaves 0.625,
            // or 0.125 each.
            double realShare = (1.0 - c.mysteryShare) / 5;
            for (int colour : {2, 4, 9, 13, 14}) {
                EXPECT_NEAR(static_cast<double>(counts[colour]) / draws, realShare, 0.03)
                    << "colour " << colour << " on level " << c.level;
            }
        }
    }
}

TEST_F(RampTest, FullCheckNeedsEveryLastChuteCellTaken) {
    // Only the picture is filled, so the check has to look at the pixels; nine full lanes out of
    // ten are not enough.
    for (int lane = 1; lane <= 9; lane++) fillLane(lane);
    checkAllLanesFull();
    EXPECT_EQ(game.levelOver, 0);
    fillLane(10);
    checkAllLanesFull();
    EXPECT_EQ(game.levelOver, 1);
    EXPECT_EQ(game.laneFull[10], 0);  // the flags are left alone
}

TEST_F(RampTest, StartingSlotFindsTheOnlyOpenLaneOrGivesUpOnAFullField) {
    // One lane open by the flags: the new block of slot 2 starts there.
    for (int lane = 1; lane <= 10; lane++) game.laneFull[lane] = lane == 6 ? 0 : 1;
    // State 1 asks for a new block, 2 means one is on the ramp and 0 is idle.
    game.slotState[2] = 1;
    advanceSlot(2);
    EXPECT_EQ(game.rampBlocks[2].lane, 6);
    EXPECT_EQ(game.rampBlocks[2].step, 1);
    EXPECT_EQ(game.slotState[2], 2);
    EXPECT_NE(readPixel(tables.rampX[6][1], tables.rampY[6][1]), 15);

    // Every flag set: the search ends, the level is over and the slot stays idle.
    test::prepareGameScreen();
    // No chute is painted here, so this search goes by the flags alone, unlike checkAllLanesFull.
    for (int lane = 1; lane <= 10; lane++) game.laneFull[lane] = 1;
    game.slotState[3] = 1;
    advanceSlot(3);
    EXPECT_EQ(game.levelOver, 1);
    EXPECT_EQ(game.slotState[3], 0);
    EXPECT_EQ(game.rampBlocks[3].step, 0);
}

TEST_F(RampTest, NewBlockStartsOnlyInAnOpenLane) {
    for (int lane = 1; lane <= 10; lane++) {
        if (lane != 7) fillLane(lane);
    }
    // The stop comes soon enough that the first block is still on step 1.
    headless::setStopTick(headless::virtualTick() + 5);
    EXPECT_THROW(playLoop(), headless::Stop);
    EXPECT_EQ(game.rampBlocks[1].lane, 7);
    EXPECT_EQ(game.rampBlocks[1].step, 1);
    EXPECT_EQ(readPixel(tables.rampX[7][1], tables.rampY[7][1]), game.rampBlocks[1].colour);
}

TEST_F(RampTest, BlockLeavesAFullLaneForAnOpenOne) {
    struct Case {
        std::vector<int> fullLanes;
        int lane;
        std::vector<int> allowed;
    };
    const std::vector<Case> cases = {
        {{3}, 3, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {{1, 2, 3, 4, 5, 6, 8, 9, 10}, 2, {7}},
        {{}, 4, {4}},
    };
    for (const Case& c : cases) {
        // Wipes the chutes filled for the previous case, which would otherwise still count as
        // full.
        test::prepareGameScreen();
        game.level = 1;
        game.catcherLane = 10;
        for (int lane : c.fullLanes) fillLane(lane);
        blockAtFoot(c.lane, 9);
        leaveRamp(1);
        int lane = game.rampBlocks[1].lane;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), lane), c.allowed.end()) << lane;
        // The drop must use the lane chosen last, not the one the block came down in.
        EXPECT_EQ(game.dropColumn, lane);
        EXPECT_EQ(probeBin(lane, 10), 9);
        if (lane != c.lane) {
            EXPECT_EQ(probeBin(c.lane, 10), 15);
        }
        // The block has passed through these cells and must leave them white.
        for (int cell = 1; cell <= 3; cell++) {
            EXPECT_EQ(readPixel(tables.chuteX[lane][cell], tables.chuteY[lane][cell]), 15);
        }
        EXPECT_EQ(game.levelOver, 0);
    }
}

TEST_F(RampTest, BlockAtTheFootOfAFullFieldEndsTheLevel) {
    for (int lane = 1; lane <= 10; lane++) fillLane(lane);
    blockAtFoot(5, 4);
    leaveRamp(1);
    EXPECT_EQ(game.levelOver, 1);
    // No column received the block, so giving up on a full field drops nothing.
    for (int column = 1; column <= 10; column++) EXPECT_EQ(probeBin(column, 10), 15);
}

TEST_F(RampTest, LaneOneChuteRunsWithoutWaits) {
    for (int lane : {1, 2}) {
        test::prepareGameScreen();
        game.level = 1;
        game.catcherLane = 10;
        clearSoundLog();
        blockAtFoot(lane, 14);
        leaveRamp(1);
        std::vector<uint32_t> ticks = chuteClickTicks();
        // Four clicks have three gaps between them: one tick each in lane 2, none in lane 1. The
        // assertion also guards the index 3 below.
        ASSERT_EQ(ticks.size(), 4u);
        EXPECT_EQ(ticks[3] - ticks[0], lane == 1 ? 0u : 3u) << "lane " << lane;
    }
    // With the sound off the chute is silent.
    test::prepareGameScreen();
    game.soundOff = 1;
    game.catcherLane = 10;
    clearSoundLog();
    blockAtFoot(3, 14);
    leaveRamp(1);
    EXPECT_TRUE(chuteClickTicks().empty());
}

TEST_F(RampTest, LaneStaysFullWhenTheBlockFillsTheTopRow) {
    for (int topTaken : {2, 3}) {
        test::prepareGameScreen();
        game.level = 1;
        game.catcherLane = 10;
        // With rows 2 to 10 taken the block lands in row 1 and the lane is full; with rows 3 to 10
        // taken it lands in row 2 and the lane stays open.
        for (int row = topTaken; row <= 10; row++) {
            // Neighbouring rows get different sprites, so no two equal blocks touch in the column.
            drawSprite(tables.binX[4], tables.binY[row], sprites.cellSprites[row % 2 == 0 ? 1 : 2]);
        }
        blockAtFoot(4, 14);
        leaveRamp(1);
        EXPECT_EQ(probeBin(4, topTaken - 1), 14);
        // Brings the flags in line with the fourth chute cell before they are checked.
        updateLaneFull();
        if (topTaken == 2) {
            EXPECT_EQ(readPixel(tables.chuteX[4][4], tables.chuteY[4][4]), 14);
            EXPECT_EQ(game.laneFull[4], 1);
        } else {
            EXPECT_EQ(readPixel(tables.chuteX[4][4], tables.chuteY[4][4]), 15);
            EXPECT_EQ(game.laneFull[4], 0);
        }
    }
}

TEST_F(RampTest, CaughtBlockGoesDownTheChuteWhereTheCatcherWasLeft) {
    game.catcherLane = 3;
    drawSprite(tables.catcherX[3], 78, sprites.catcherSprite);
    blockAtFoot(3, 4);
    game.catchPending = 1;
    game.caughtSlot = 1;
    // The keys are queued beforehand because leaveRamp reads them during the call: two moves right
    // take the catcher from lane 3 to 5. No key to let go is queued, yet the block must still come
    // down.
    keyboardPush(0, scanRight);
    keyboardPush(0, scanRight);
    leaveRamp(1);
    EXPECT_EQ(game.rampBlocks[1].lane, 5);
    EXPECT_EQ(probeBin(5, 10), 4);
    EXPECT_EQ(probeBin(3, 10), 15);
}

// The ramp cells (lane, row) that are not white.
std::set<std::pair<int, int>> paintedRampCells() {
    std::set<std::pair<int, int>> cells;
    for (int lane = 1; lane <= 10; lane++) {
        for (int row = 1; row <= 8; row++) {
            if (readPixel(tables.rampX[lane][row], tables.rampY[lane][row]) != 15) cells.insert({lane, row});
        }
    }
    return cells;
}

// Plays level 1 from its set-up until `stopTick`.
void playLevelOneUntil(uint64_t stopTick) {
    test::prepareGameScreen();
    test::setKeyScript("wait space\n");
    game.level = 0;
    computeQuota();
    levelSetUp();
    // Drops the sounds of the set-up, so that the log holds only those of the play loop.
    clearSoundLog();
    headless::setStopTick(stopTick);
    EXPECT_THROW(playLoop(), headless::Stop);
}

TEST_F(RampTest, ThreeSlotsMoveInLockStep) {
    // The step clicks (100 Hz, two units) mark the start of each wait of slot 1.
    playLevelOneUntil(600);
    std::vector<uint32_t> steps;
    for (const SoundLogEntry& e : soundLog()) {
        if (e.kind == SoundKind::tone && e.frequency == 100 && e.units == 2) steps.push_back(e.tick);
    }
    // Fourteen steps are two full trips of seven for slot 1, enough to see each slot start again.
    ASSERT_GE(steps.size(), 14u);

    for (int n = 1; n <= 14; n++) {
        // Replays the level from the start and stops four ticks into the wait of step n. This
        // relies on each replay reaching that step at the same tick as the first run.
        playLevelOneUntil(steps[static_cast<size_t>(n - 1)] + 4);
        const int slotOne = (n - 1) % 7 + 1;
        ASSERT_EQ(game.rampBlocks[1].step, slotOne) << "step " << n;
        std::vector<std::pair<int, int>> expected = {{1, slotOne}};
        // Slot 2 starts two steps after slot 1 and slot 3 four steps after. At n = 10 the slots
        // are on steps 3, 1 and 6.
        if (n >= 3) expected.push_back({2, (n - 3) % 7 + 1});
        if (n >= 5) expected.push_back({3, (n - 5) % 7 + 1});
        EXPECT_EQ(game.slotState[2], n >= 3 ? 2 : 0) << "step " << n;
        EXPECT_EQ(game.slotState[3], n >= 5 ? 2 : 0) << "step " << n;

        std::set<std::pair<int, int>> expectedCells;
        for (auto [slot, step] : expected) {
            const RampBlock& block = game.rampBlocks[slot];
            EXPECT_EQ(block.step, step) << "slot " << slot << " at step " << n;
            expectedCells.insert({block.lane, step});
            // On the last step a block covers two rows, 7 and 8.
            if (step == 7) expectedCells.insert({block.lane, 8});
            EXPECT_EQ(readPixel(tables.rampX[block.lane][step], tables.rampY[block.lane][step]), block.colour);
        }
        // Comparing the whole ramp also catches a cell that an earlier step failed to wipe.
        EXPECT_EQ(paintedRampCells(), expectedCells) << "step " << n;
    }
}

}  // namespace
}  // namespace tiltblox
