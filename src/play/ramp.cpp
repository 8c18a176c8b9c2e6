// ramp.cpp - the play loop: blocks start at the top of the ramp, step down it in lock-step
// and leave it through the chutes into the bins.
#include "game.h"

namespace tiltblox {

namespace {

void fillRampCell(int16_t lane, int16_t row, int colour) {
    floodFill(tables.rampX[lane][row], tables.rampY[lane][row], colour, 7);
}

// Paints a block at its step: row `step`, and row 8 with it at the foot; remembers where.
void paintBlock(RampBlock& block) {
    fillRampCell(block.lane, block.step, block.colour);
    block.cellX = tables.rampX[block.lane][block.step];
    block.cellY = tables.rampY[block.lane][block.step];
    block.cellColour = block.colour;
    if (block.step == 7) fillRampCell(block.lane, 8, block.colour);
}

// The foot rows of a lane white again.
void clearFoot(int16_t lane) {
    fillRampCell(lane, 7, 15);
    fillRampCell(lane, 8, 15);
}

void paintSlots(bool hide) {
    for (int k = 1; k <= 3; k++) {
        const RampBlock& block = game.rampBlocks[k];
        if (block.step != 0 && block.step != 7) {
            floodFill(block.cellX, block.cellY, hide ? 15 : block.cellColour, 7);
        }
    }
}

}  // namespace

void playLoop() {
    RampBlock& block = game.rampBlocks[1];
    for (;;) {
        if (game.levelOver == 1) return;
        reseedFromClock();
        block.step = 0;
        updateLaneFull();
        if (game.levelOver == 1) return;
        block.lane = openLaneFrom(static_cast<int16_t>(randomUpTo(10)));
        block.colour = chooseBlockColour(1);

        for (;;) {
            block.step++;
            if (block.step == 3) game.slotState[2] = 1;
            if (game.slotState[2] != 0) advanceSlot(2);
            paintBlock(block);
            checkAllLanesFull();
            if (game.levelOver == 1) break;
            if (game.soundOff == 0) playTone(100, 0.1);
            int delay = game.stepDelay;
            for (int i = 0; i < delay; i++) {
                serviceInput();
                waitTicks(1);
            }
            serviceInput();
            if (game.slotState[2] != 0) eraseSlot(2);
            if (block.step != 7) fillRampCell(block.lane, block.step, 15);
            serviceInput();
            waitTicks(2);
            serviceInput();
            if (block.step == 7 && block.lane == game.catcherLane) {
                game.catchPending = 1;
                game.caughtSlot = 1;
            }
            if (block.step == 7) {
                clearFoot(block.lane);
                leaveRamp(1);
                break;
            }
        }
    }
}

int16_t chooseBlockColour(int slot) {
    static constexpr int16_t rawColours[7] = {0, blockGreen, blockRed, blockLightBlue, blockYellow, blockLightMagenta,
                                              mysteryBlock};
    int r = randomUpTo(6);
    if (game.level < 3 && r == 6) {
        reseedFromClock();
        r = randomUpTo(5);
    }
    if (game.level > 5) {
        int d = randomUpTo(4);
        if (d == 4) r = 6;
        if (slot == 2 && game.level > 7 && d == 3) r = 6;
        if (slot == 3 && game.level > 10 && d == 3) r = 6;
    }
    if (game.level == 9 || game.level == 18 || game.level == 26) r = 6;
    return rawColours[r];
}

void advanceSlot(int slot) {
    RampBlock& block = game.rampBlocks[slot];
    serviceInput();
    if (game.slotState[slot] == 1) {
        // A new block for this slot, in a lane that is not full by the current flags.
        // Should every flag be set, the field is full: the level is over and the slot
        // stays idle.
        if (allLanesFlaggedFull()) {
            game.levelOver = 1;
            game.slotState[slot] = 0;
            block.step = 0;
            return;
        }
        game.slotState[slot] = 2;
        reseedFromClock();
        block.lane = openLaneFrom(static_cast<int16_t>(randomUpTo(10)));
        block.step = 0;
        block.colour = chooseBlockColour(slot);
    }
    block.step++;
    if (slot == 2) {
        if (block.step == 3) game.slotState[3] = 1;
        if (game.slotState[3] != 0) advanceSlot(3);
    }
    paintBlock(block);
}

void eraseSlot(int slot) {
    RampBlock& block = game.rampBlocks[slot];
    serviceInput();
    if (block.step != 7) fillRampCell(block.lane, block.step, 15);
    if (block.step == 7) {
        clearFoot(block.lane);
        leaveRamp(slot);
        game.slotState[slot] = 0;
    }
    if (slot == 2 && game.slotState[3] != 0) eraseSlot(3);
}

void leaveRamp(int slot) {
    RampBlock& block = game.rampBlocks[slot];
    if (block.colour == 0) block.colour = tables.revealColours[randomUpTo(5)];
    if (slot == 1) serviceInput();
    refreshSlots();
    if (slot != 1) {
        if (block.lane == game.catcherLane) {
            game.catchPending = 1;
            game.caughtSlot = static_cast<int16_t>(slot);
        }
        serviceInput();
    }

    // Off a lane that has filled up meanwhile, to a random lane that has not.
    updateLaneFull();
    block.lane = openLaneFrom(block.lane);
    if (block.lane == 0) {
        game.levelOver = 1;
        return;
    }

    // Down the chute; lane 1 has no waits.
    for (int c = 1; c <= 4; c++) {
        serviceInput();
        floodFill(tables.chuteX[block.lane][c], tables.chuteY[block.lane][c], block.colour, 7);
        if (game.soundOff == 0) playTone(100, 0.05);
        if (block.lane != 1) waitTicks(1);
        floodFill(tables.chuteX[block.lane][c], tables.chuteY[block.lane][c], 15, 7);
    }
    // With row 2 of the bin taken this block fills row 1: its image stays at the end of
    // the chute and the lane counts as full.
    if (probeCell(block.lane, 2) != 15) {
        floodFill(tables.chuteX[block.lane][4], tables.chuteY[block.lane][4], block.colour, 7);
    }
    game.dropColumn = block.lane;
    game.dropColour = block.colour;
    dropIntoBin();
    hideSlots();
}

void refreshSlots() { paintSlots(false); }

void hideSlots() { paintSlots(true); }

void checkAllLanesFull() {
    int full = 0;
    for (int i = 1; i <= 10; i++) {
        if (readPixel(tables.chuteX[i][4], tables.chuteY[i][4]) != 15) full++;
    }
    if (full == 10) game.levelOver = 1;
}

}  // namespace tiltblox
