// flow_continue_test.cpp - the colour guess after a missed quota: its screen, its keys, the
// hopping marker and both outcomes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::pageTextAt;
using test::spriteShownAt;

// Choice n: its key as typed, and the cell sprite of its colour.
struct Choice {
    const char* key;
    int number;
    int sprite;
};
const Choice choices[] = {{"b", 1, 2}, {"R", 2, 1}, {"g", 3, 3}, {"Y", 4, 5}, {"p", 5, 4}};

std::string clockAt(int second) {
    char text[16];
    std::snprintf(text, sizeof text, "10:%02d:%02d.37", second / 60, second % 60);
    return text;
}

std::vector<uint32_t> hopTicks() {
    std::vector<uint32_t> ticks;
    for (const SoundLogEntry& entry : soundLog()) {
        if (entry.kind == SoundKind::tone && entry.frequency == 100) ticks.push_back(entry.tick);
    }
    return ticks;
}

void prepare(const std::string& clock) {
    test::prepareGameScreen(clock);
    selectTextPage(page0Start);
    showPage(page0Start);
    game.score = 0;  // a lost offer shows the board without an entry
    clearSoundLog();
}

// Runs the offer as the level end does; true when it was won, false when it went on to
// the board.
bool runOffer(const std::string& keys, uint64_t stopTick = 0) {
    test::setKeyScript(keys);
    if (stopTick != 0) headless::setStopTick(stopTick);
    try {
        if (continueOffer()) return true;
        showScoreBoardAfterGame();
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, stopTick != 0 ? "until" : "keys");
        return false;
    }
}

TEST(ContinueOffer, ScreenOffersFiveColoursAndIgnoresOtherKeys) {
    test::ScratchFolder folder;
    prepare("10:00:00.00");
    EXPECT_FALSE(runOffer("wait x\nwait 1\nwait left\nwait space\nwait enter")) << "still waiting for a colour";
    EXPECT_EQ(pageTextAt(0, 305, 191, 18, 11, 1), "ONE LAST CHANCE TO");
    EXPECT_EQ(pageTextAt(0, 305, 204, 18, 11, 1), "CONTINUE THE GAME!");
    EXPECT_EQ(pageTextAt(0, 305, 233, 16, 15, 1), "SELECT A COLOR ?");
    const int labelColours[] = {9, 4, 2, 14, 13};
    const char* labels[] = {"<B>", "<R>", "<G>", "<Y>", "<P>"};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(pageTextAt(0, 305 + 32 * n, 247, 3, labelColours[n], 1), labels[n]);
        EXPECT_TRUE(spriteShownAt(519, tables.binY[n + 3], sprites.cellSprites[choices[n].sprite])) << labels[n];
    }
    // A back end offers the answers as the screen lists them, in their colours.
    EXPECT_EQ(keysWanted().want, KeyWant::oneOf);
    EXPECT_EQ(keysWanted().keys, "BRGYP");
    EXPECT_EQ(keysWanted().colours, std::vector<int>(std::begin(labelColours), std::end(labelColours)));
    // Outside the panel the bins show empty cells.
    for (auto [i, j] : {std::pair{1, 1}, {10, 10}, {1, 9}, {9, 3}, {7, 2}}) {
        EXPECT_TRUE(spriteShownAt(tables.binX[i], tables.binY[j], sprites.cellSprites[6])) << i << "," << j;
    }
    EXPECT_EQ(hopTicks().size(), 0u) << "no hop before a colour is chosen";
}

// Searches start clocks until each outcome has happened, every key has been used, and
// checks each run: the chosen colour in the panel, 12 to 16 hops of 3 ticks, and an outcome
// that matches where the marker stopped.
TEST(ContinueOffer, MarkerHopsAndDecidesBothOutcomes) {
    test::ScratchFolder folder;
    int won = 0;
    int lost = 0;
    int runs = 0;
    for (int second = 0; second < 120 && (won == 0 || lost == 0 || runs < 5); ++second, ++runs) {
        const Choice& choice = choices[runs % 5];
        const std::string keys = std::string("wait z\nwait ") + choice.key;
        SCOPED_TRACE(clockAt(second) + " key " + choice.key);

        prepare(clockAt(second));
        const bool offerWon = runOffer(keys);
        std::vector<uint32_t> hops = hopTicks();
        ASSERT_GE(hops.size(), 12u);
        ASSERT_LE(hops.size(), 16u);
        for (size_t k = 1; k < hops.size(); ++k) EXPECT_EQ(hops[k] - hops[k - 1], 3u) << "hop " << k + 1;
        if (offerWon) {
            ++won;
            EXPECT_EQ(game.boardMode, 0);
            for (int row = 3; row <= 7; ++row) EXPECT_TRUE(spriteShownAt(482, tables.binY[row], sprites.cellSprites[6]));
        } else {
            ++lost;
            EXPECT_EQ(game.boardMode, 1);
            EXPECT_EQ(shownPage(), 1) << "the board follows";
        }

        // The same run again, stopped just after the last hop: the marker stands still there.
        prepare(clockAt(second));
        runOffer(keys, hops.back() + 8);
        EXPECT_TRUE(spriteShownAt(371, 223, sprites.cellSprites[choice.sprite])) << "the chosen colour";
        int markerRow = 0;
        for (int row = 3; row <= 7; ++row) {
            if (spriteShownAt(482, tables.binY[row], sprites.cellSprites[8])) {
                EXPECT_EQ(markerRow, 0) << "one marker only";
                markerRow = row;
            }
        }
        EXPECT_EQ(markerRow == choice.number + 2, offerWon) << "marker on row " << markerRow;
        EXPECT_EQ(pageTextAt(0, 305, 247, 17, 15, 1), offerWon ? "     YOU GOT IT !" : " SORRY....       ");
    }
    EXPECT_GT(won, 0) << "no start clock won the offer";
    EXPECT_GT(lost, 0) << "no start clock lost the offer";
}

}  // namespace
}  // namespace tiltblox
