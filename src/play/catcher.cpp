// catcher.cpp - the input hub: keys during play, the catcher and the catch of a block.
#include "game.h"
#include "play/fieldpoints.h"
#include "play/playkeys.h"

namespace tiltblox {

namespace {

// The catch lets go after about two seconds by the time of day; should the clock jump,
// it lets go anyway after this many timer ticks (about three seconds).
constexpr uint32_t catchTickLimit = 55;

bool isLetter(KeyPress key, char upper) { return key.character == upper || key.character == upper - 'A' + 'a'; }

void eraseCatcher() { drawSprite(tables.catcherX[game.catcherLane], catcherTop, sprites.catcherBlank); }

void drawCatcher() { drawSprite(tables.catcherX[game.catcherLane], catcherTop, sprites.catcherSprite); }

void eraseHeldBlock() { drawSprite(tables.heldBlockX[game.catcherLane], heldBlockTop, sprites.catcherBlank); }

// The catch of the block in slot caughtSlot: about two seconds in which the held block
// can be carried over the lanes that are not full, or let go with the space bar.
void runCatch() {
    // A catcher standing in a full lane moves to a random lane that is not.
    updateLaneFull();
    if (game.levelOver == 0) game.catcherLane = openLaneFrom(game.catcherLane);
    if (game.levelOver == 1 || game.catcherLane == 0) {
        game.levelOver = 1;
        game.catchPending = 0;
        return;
    }

    RampBlock& block = game.rampBlocks[game.caughtSlot];
    game.heldColour = block.colour;
    if (game.heldColour == 0) {
        game.heldColour = tables.revealColours[randomUpTo(5)];
        block.colour = game.heldColour;
    }
    drawHeldBlock();
    refreshSlots();

    game.holdStart = timeOfDayText();
    uint32_t startTick = tickCount();
    while (game.holdExit != "2") {
        std::string held;
        ELAPSED(game.holdStart, timeOfDayText(), held);
        game.holdExit = held.substr(held.size() - 1);
        if (tickCount() - startTick >= catchTickLimit) game.holdExit = "2";

        KeyPress key = pollKey();
        if (key.character == 32) {
            game.score += 1;
            game.levelPoints += 1;
            drawStatusPanel();
            game.holdExit = "2";
        }
        if (key.scan != scanLeft && key.scan != scanRight) continue;
        if (key.scan == scanLeft && game.catcherLane == 1) continue;
        if (key.scan == scanRight && game.catcherLane == 10) continue;

        eraseHeldBlock();
        if (key.scan == scanLeft && game.laneFull[game.catcherLane - 1] == 1) {
            if (skipFullLanesLeft() == 1) {
                drawHeldBlock();
                continue;
            }
        } else if (key.scan == scanRight && game.laneFull[game.catcherLane + 1] == 1) {
            if (skipFullLanesRight() == 1) {
                drawHeldBlock();
                continue;
            }
        }
        game.catcherLane = static_cast<int16_t>(game.catcherLane + (key.scan == scanLeft ? -1 : 1));
        drawHeldBlock();
    }

    eraseHeldBlock();
    drawCatcher();
    block.lane = game.catcherLane;
    game.catchPending = 0;
    game.holdExit.clear();
}

}  // namespace

void serviceInput() {
    if (game.levelOver == 1) return;
    if (game.catchPending == 1) {
        eraseCatcher();
        runCatch();
        return;
    }

    KeyPress key = pollKey();
    if (isLetter(key, playKeys::pause)) pauseGame();
    if (isLetter(key, playKeys::sound)) toggleSound();
    if (isLetter(key, playKeys::scores)) showScoreBoardDuringPlay();
    if (isLetter(key, playKeys::quit)) confirmQuit();

    if (key.scan != scanLeft && key.scan != scanRight) return;
    if (key.scan == scanLeft && game.catcherLane == 1) return;
    if (key.scan == scanRight && game.catcherLane == 10) return;
    eraseCatcher();
    game.catcherLane = static_cast<int16_t>(game.catcherLane + (key.scan == scanLeft ? -1 : 1));
    drawCatcher();
}

int skipFullLanesLeft() {
    for (int k = 1;; k++) {
        if (game.catcherLane - k < 1) return 1;
        if (game.laneFull[game.catcherLane - k] != 1) {
            game.catcherLane = static_cast<int16_t>(game.catcherLane - k + 1);
            return 0;
        }
    }
}

int skipFullLanesRight() {
    for (int k = 1;; k++) {
        if (game.laneFull[game.catcherLane + k] != 1) {
            game.catcherLane = static_cast<int16_t>(game.catcherLane + k - 1);
            return 0;
        }
        if (game.catcherLane + k >= 10) return 1;
    }
}

void drawHeldBlock() {
    const int sprite = blockSpriteOf(game.heldColour);
    if (sprite != 0) drawSprite(tables.heldBlockX[game.catcherLane], heldBlockTop, sprites.heldSprites[sprite]);
}

}  // namespace tiltblox
