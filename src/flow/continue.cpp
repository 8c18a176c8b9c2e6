// continue.cpp - the continue offer after a missed quota: guess the colour the marker stops at.
#include <string>
#include <vector>

#include "game.h"

namespace tiltblox {

namespace {

// The five colours in column order, top to bottom, with their keys. Choice n sits on bin row n + 2.
struct ContinueColour {
    // Must be a capital letter: the lower-case form offered to the player is worked out from it by
    // adding 'a' - 'A'.
    char key;
    int16_t colour;
};
// Entry 0 only fills the place before the first choice, so that choices and marker stops both
// count from 1.
constexpr ContinueColour continueColours[6] = {
    {' ', mysteryBlock}, {'B', blockLightBlue}, {'R', blockRed}, {'G', blockGreen}, {'Y', blockYellow},
    {'P', blockLightMagenta},
};

const SpriteBuffer& cellOf(int choice) { return sprites.cellSprites[blockSpriteOf(continueColours[choice].colour)]; }

// Drawn again once the answer is in, to wipe the question before the chosen cell appears. It ends
// short of column 7, where the marker hops.
void drawOfferPanel() {
    fillBox(tables.binX[2] + 1, tables.binY[3] + 1, tables.binX[7] - 2, tables.binY[8] - 2, 1);
}

}  // namespace

bool continueOffer() {
    if (game.soundOff == 0) playTune("MBO0L16ABCDDCBAABCDL4C");
    waitSeconds(3);

    for (int i = 1; i <= 10; ++i) {
        for (int j = 1; j <= 10; ++j) drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[6]);
    }
    drawOfferPanel();
    for (int n = 1; n <= 5; ++n) {
        drawSprite(tables.binX[8], tables.binY[n + 2], cellOf(n));
    }

    const int textX = tables.binX[2] + 8;
    drawTextAt("ONE LAST CHANCE TO", textX, 191, 11, 1);
    drawTextAt("CONTINUE THE GAME!", textX, 204, 11, 1);
    drawTextAt("SELECT A COLOR ?", textX, 233, 15, 1);
    // The labels share one line and one start, each set in place by leading blanks. Blanks paint
    // over what is under them, so the longest string goes first; the other way round, each label
    // would wipe the ones before it.
    drawTextAt("                <P>", textX, 247, blockLightMagenta, 1);
    drawTextAt("            <Y>", textX, 247, blockYellow, 1);
    drawTextAt("        <G>", textX, 247, blockGreen, 1);
    drawTextAt("    <R>", textX, 247, blockRed, 1);
    drawTextAt("<B>", textX, 247, blockLightBlue, 1);

    // The answers as the screen lists them, left to right, in their colours.
    std::string set;
    std::vector<int> colours;
    // Builds "BbRrGgYyPp", two keys for each entry in colours. The answer is matched below against
    // the capital alone, and choice stays 1 if nothing matches.
    for (int n = 1; n <= 5; ++n) {
        set += {continueColours[n].key, static_cast<char>(continueColours[n].key - 'A' + 'a')};
        colours.push_back(continueColours[n].colour);
    }
    std::string answer = waitKeyFromSet(set, colours);
    int choice = 1;
    for (int n = 1; n <= 5; ++n) {
        if (answer[0] == continueColours[n].key) choice = n;
    }
    drawOfferPanel();
    drawSprite(tables.binX[4], tables.binY[5], cellOf(choice));

    reseedFromClock();
    int hops = randomUpTo(5) + 11;  // 12..16
    int stop = 0;
    // Only the last hop decides; the earlier ones are show, and two in a row may land on the same
    // row. A stop of 3 puts the marker on bin row 5, beside green, which is choice 3. The last
    // marker is not erased.
    for (int k = 1; k <= hops; ++k) {
        reseedFromClock();
        stop = randomUpTo(5);
        int y = tables.binY[stop + 2];
        drawSprite(tables.binX[7], y, sprites.cellSprites[8]);
        if (game.soundOff == 0) playTone(100, 0.1);
        waitTicks(3);
        if (k != hops) drawSprite(tables.binX[7], y, sprites.cellSprites[6]);
    }

    if (stop == choice) {
        if (game.soundOff == 0) playTune("MBO1L32ABCDABCDABCD");
        drawTextAt("     YOU GOT IT !", textX, 247, 15, 1);
        waitSeconds(2);
        drawTextAt(" GAME WILL CONTINUE ", textX, 247, 15, 1);
        waitSeconds(2);
        clearGrid();
        return true;
    }

    if (game.soundOff == 0) playTune("MBO0L4C");
    drawTextAt(" SORRY....", textX, 247, 15, 1);
    waitSeconds(2);
    return false;
}

}  // namespace tiltblox
