// flow_pause_test.cpp - the pause behind the title page and the sound switch.
#include <gtest/gtest.h>

#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "screen_check.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

// The pause is entered twice. The first call is cut short with its panel still on page 1, so the
// second starts from that half-finished state and must still restore both pages.
TEST(Pause, ShowsThePanelOnTheTitleAndLeavesThePlayPageUntouched) {
    test::ScratchFolder folder;
    test::prepareGameScreen();
    showPage(page0Start);
    floodFill(tables.rampX[4][5], tables.rampY[4][5], 13, 7);
    // Page 0 is copied once, before both calls, with a freshly filled ramp cell in it. The
    // comparison at the end therefore covers the interrupted pause as well as the completed one.
    const std::vector<uint8_t> before(pagePixels(0), pagePixels(0) + pagePixelCount);

    // With no key in the script, the wait inside the pause throws, and the panel stays drawn for
    // the checks.
    test::setKeyScript("");
    EXPECT_THROW(pauseGame(), headless::Stop);  // waiting for a key, paused
    EXPECT_EQ(shownPage(), 1);
    EXPECT_TRUE(test::textShownAt(1, " GAME PAUSED... ", 375, 223, 4, 15));
    EXPECT_TRUE(test::textShownAt(1, " < PRESS ANY KEY TO CONTINUE > ", 329, 280, 14, 1));

    test::setKeyScript("wait left\n");
    pauseGame();
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
    EXPECT_TRUE(test::areaIs(1, 299, 168, 591, 316, 1)) << "panel blanked again";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), pagePixels(0)));
}

TEST(Pause, SoundSwitchShowsItsStateAndTheToneMarksSoundBack) {
    test::ScratchFolder folder;
    test::prepareGameScreen();
    const uint32_t start = tickCount();
    toggleSound();
    EXPECT_EQ(game.soundOff, 1);
    EXPECT_GE(tickCount() - start, 35u);
    EXPECT_TRUE(soundLog().empty());
    EXPECT_TRUE(test::textShownInCell(0, std::string(9, ' '), 8, 2, 14, 1));

    toggleSound();
    EXPECT_EQ(game.soundOff, 0);
    ASSERT_EQ(soundLog().size(), 1u);
    EXPECT_EQ(soundLog()[0].frequency, 300);
    EXPECT_EQ(soundLog()[0].units, 11);
}

TEST(Pause, SoundSwitchTextWhileShown) {
    test::ScratchFolder folder;
    test::prepareGameScreen();
    // The text stays up for at least 35 ticks, so a stop after 10 falls while it is still shown.
    headless::setStopTick(tickCount() + 10);
    EXPECT_THROW(toggleSound(), headless::Stop);
    EXPECT_TRUE(test::textShownInCell(0, "SOUND OFF", 8, 2, 14, 1));
}

}  // namespace
}  // namespace tiltblox
