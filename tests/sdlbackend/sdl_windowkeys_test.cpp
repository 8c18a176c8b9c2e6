// sdl_windowkeys_test.cpp - the window's own keys on the real SDL back end: the help card that
// stands the game still, the volume keys, full screen and the screenshots, none of which the
// game ever sees or finds on its pages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "padkit.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/window.h"
#include "desktop/settings.h"
#include "pngcheck.h"
#include "support/configfolder.h"
#include "support/wholefile.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

class SdlWindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_FALSE(scratch.path.empty()) << "no temporary folder";
        scratch.useInThisProcess();
        folder_ = scratch.path;
        desktop::loadSettings(desktop::SettingsOverride{});
        enterGraphicsMode();
        drawBlocks();
        backend::presentShownPage();
        flushKeyboard();
    }

    // Page 0: blocks of 40 x 25 pixels in all sixteen colours; page 1 another pattern.
    static void drawBlocks() {
        for (int y = 0; y < screenHeight; y += 25)
            for (int x = 0; x < screenWidth; x += 40) fillBox(x, y, x + 39, y + 24, (x / 40 + y / 25) % 16);
        uint8_t* other = pagePixelsForWriting(1);
        for (int i = 0; i < pagePixelCount; ++i) other[i] = static_cast<uint8_t>(i % 7);
    }

    static void pushKey(SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    // Both pages as they are, with their generations.
    struct Pages {
        std::vector<uint8_t> pixels[2];
        uint64_t generation[2];
        bool operator==(const Pages&) const = default;
    };
    static Pages pages() {
        Pages p;
        for (int page = 0; page < 2; ++page) {
            p.pixels[page].assign(pagePixels(page), pagePixels(page) + pagePixelCount);
            p.generation[page] = pageGeneration(page);
        }
        return p;
    }

    // The share of the window's pixels in the given colour.
    static double shareOf(const std::vector<uint32_t>& window, uint32_t rgb) {
        size_t count = 0;
        for (uint32_t pixel : window) count += (pixel & 0xFFFFFF) == rgb;
        return window.empty() ? 0 : static_cast<double>(count) / static_cast<double>(window.size());
    }

    test::ConfigFolder scratch{"windowkeys"};
    fs::path folder_;  // its path
};

struct ClockReading {
    uint64_t pit;
    backend::TimeOfDay time;
    double soundPending;
};

ClockReading readClock() { return ClockReading{backend::nowPit(), backend::localTime(), soundUnitsPending()}; }

bool sameTime(const backend::TimeOfDay& a, const backend::TimeOfDay& b) {
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

// While the card is up the game's clock, its time of day and its sound queue stand still, the
// window shows the card, and the key that opened it and the button that closed it never
// reach the game; afterwards the clock runs on from where it stopped.
TEST_F(SdlWindowKeysTest, TheHelpCardStandsTheGameStill) {
    testing::VirtualPad pad;
    backend::pumpEvents();
    ASSERT_EQ(sdl::controllerCount(), 1);
    const Pages before = pages();
    playTone(440, 60);  // about three seconds of sound queued
    const auto realStart = std::chrono::steady_clock::now();
    const uint64_t gameStart = backend::nowPit();

    double blueUnderCard = 0;  // the card is mostly blue; the blocks are one colour in 16
    pad.onEachEvent = [&] {
        std::vector<uint32_t> window;
        int width = 0;
        int height = 0;
        if (sdl::videoCaptureWindow(window, width, height, true)) blueUnderCard = shareOf(window, egaPalette[1]);
    };
    ClockReading first{};
    ClockReading second{};
    std::atomic<bool> sawCard{false};
    std::thread watcher([&] {
        for (int i = 0; i < 10000 && !desktop::overlayCardShown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCard = desktop::overlayCardShown();
        first = readClock();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        second = readClock();
        pad.play({testing::press(SDL_CONTROLLER_BUTTON_A)});  // any button closes the card
    });
    pushKey(SDL_SCANCODE_F1);
    backend::pumpEvents();  // the card is up until the button
    watcher.join();
    pad.onEachEvent = nullptr;

    ASSERT_TRUE(sawCard);
    EXPECT_FALSE(desktop::overlayCardShown());
    EXPECT_EQ(first.pit, second.pit);
    EXPECT_TRUE(sameTime(first.time, second.time));
    EXPECT_GT(first.soundPending, 0);
    EXPECT_EQ(first.soundPending, second.soundPending);
    EXPECT_GT(blueUnderCard, 0.3);
    EXPECT_EQ(keyboardWaiting(), 0);
    EXPECT_TRUE(pages() == before);

    // Afterwards the game's clock is behind by the time the card was up, and the sound and
    // the window go on.
    waitTicks(4);
    const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    const double gameSeconds = static_cast<double>(backend::nowPit() - gameStart) / backend::pitHz;
    EXPECT_GE(realSeconds - gameSeconds, 0.3);
    EXPECT_LT(soundUnitsPending(), second.soundPending);
    std::vector<uint32_t> window;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(sdl::videoCaptureWindow(window, width, height, true));
    EXPECT_LT(shareOf(window, egaPalette[1]), 0.1);

    // A key closes the card as well, and goes no further either.
    pushKey(SDL_SCANCODE_F1);
    pushKey(SDL_SCANCODE_X);
    backend::pumpEvents();
    EXPECT_FALSE(desktop::overlayCardShown());
    EXPECT_EQ(keyboardWaiting(), 0);
    EXPECT_TRUE(pages() == before);
}

// F9 and F10 step the volume within 0..100, show the level over the picture (never on a
// page) and remember it; F11 switches full screen and back, remembered too. The game sees
// none of these keys, and the next ordinary key reaches it as usual.
TEST_F(SdlWindowKeysTest, VolumeAndFullScreenKeysAreTheWindowsOwn) {
    const Pages before = pages();
    const fs::path settingsFile = folder_ / "config" / "tiltblox" / "settings";
    auto remembered = [&] {
        std::vector<std::string> complaints;
        return desktop::parseSettings(test::readWhole(settingsFile), complaints);
    };
    struct VolumeCase {
        SDL_Scancode key;
        int presses;
        int volume;
    };
    const VolumeCase cases[] = {
        {SDL_SCANCODE_F9, 1, 90}, {SDL_SCANCODE_F9, 3, 60}, {SDL_SCANCODE_F10, 1, 70},
        {SDL_SCANCODE_F10, 5, 100}, {SDL_SCANCODE_F9, 12, 0}, {SDL_SCANCODE_F10, 1, 10},
    };
    for (const VolumeCase& c : cases) {
        for (int i = 0; i < c.presses; ++i) pushKey(c.key);
        backend::pumpEvents();
        EXPECT_EQ(desktop::activeVolume(), c.volume);
        EXPECT_EQ(remembered().volume, c.volume);
        std::vector<uint8_t> composed;
        const uint8_t* shown = desktop::overlayCompose(pagePixels(shownPage()), composed, window::machineClock(),
                                                           sdl::controllerPickedCharacter());
        EXPECT_NE(shown, pagePixels(shownPage()));  // the level is over the picture
    }

    const bool wasFullScreen = sdl::videoFullScreen();
    pushKey(SDL_SCANCODE_F11);
    backend::pumpEvents();
    EXPECT_NE(sdl::videoFullScreen(), wasFullScreen);
    EXPECT_EQ(remembered().fullScreen, sdl::videoFullScreen());
    pushKey(SDL_SCANCODE_F11);
    backend::pumpEvents();
    EXPECT_EQ(sdl::videoFullScreen(), wasFullScreen);
    EXPECT_EQ(remembered().fullScreen, wasFullScreen);

    EXPECT_EQ(keyboardWaiting(), 0);
    pushKey(SDL_SCANCODE_F2);  // not one of the window's keys: the game gets it
    backend::pumpEvents();
    EXPECT_EQ(pollKey().scan, 0x3C);
    EXPECT_TRUE(pages() == before);
}

// F12 writes the shown page as a 640 x 350 PNG of its exact colour indexes and the window's
// picture at the window's size, into the pictures folder; the pages stay as they were.
TEST_F(SdlWindowKeysTest, ScreenshotsHoldTheShownPageAndTheWindow) {
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        showPage(shown == 0 ? page0Start : page1Start);
        backend::presentShownPage();
        const Pages before = pages();
        for (const auto& entry : fs::directory_iterator(folder_ / "pictures")) fs::remove(entry.path());

        pushKey(SDL_SCANCODE_F12);
        backend::pumpEvents();
        EXPECT_EQ(keyboardWaiting(), 0);
        EXPECT_TRUE(pages() == before);

        std::vector<fs::path> pagesShot;
        std::vector<fs::path> windowsShot;
        for (const auto& entry : fs::directory_iterator(folder_ / "pictures")) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 4 || name.substr(name.size() - 4) != ".png") continue;
            ASSERT_EQ(name.rfind("tiltblox-", 0), 0u) << name;
            (name.find("-window.png") != std::string::npos ? windowsShot : pagesShot).push_back(entry.path());
        }
        ASSERT_EQ(pagesShot.size(), 1u);
        ASSERT_EQ(windowsShot.size(), 1u);

        testing::DecodedPng page;
        ASSERT_TRUE(testing::decodePng(pagesShot[0].string(), page));
        EXPECT_EQ(page.width, screenWidth);
        EXPECT_EQ(page.height, screenHeight);
        ASSERT_EQ(page.colourType, 3);
        EXPECT_EQ(page.pixels, std::string(reinterpret_cast<const char*>(pagePixels(shown)), pagePixelCount));
        ASSERT_EQ(page.palette.size(), 48u);
        for (int c = 0; c < 16; ++c) {
            const uint32_t rgb = (static_cast<uint8_t>(page.palette[c * 3]) << 16) |
                                 (static_cast<uint8_t>(page.palette[c * 3 + 1]) << 8) |
                                 static_cast<uint8_t>(page.palette[c * 3 + 2]);
            EXPECT_EQ(rgb, egaPalette[c]);
        }

        testing::DecodedPng window;
        ASSERT_TRUE(testing::decodePng(windowsShot[0].string(), window));
        ASSERT_EQ(window.colourType, 2);
        std::vector<uint32_t> now;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(sdl::videoCaptureWindow(now, width, height, false));
        EXPECT_EQ(window.width, width);
        EXPECT_EQ(window.height, height);
        if (shown == 0) {
            // The middle of every block has the block's colour, where the picture lies in the
            // window (4:3 in the middle).
            const int areaWidth = std::min(width, height * 4 / 3);
            const int areaHeight = areaWidth * 3 / 4;
            const int left = (width - areaWidth) / 2;
            const int top = (height - areaHeight) / 2;
            for (int by = 0; by < screenHeight / 25; ++by)
                for (int bx = 0; bx < screenWidth / 40; ++bx) {
                    const int x = left + (bx * 40 + 20) * areaWidth / screenWidth;
                    const int y = top + (by * 25 + 12) * areaHeight / screenHeight;
                    const size_t at = (static_cast<size_t>(y) * window.width + x) * 3;
                    const uint32_t rgb = (static_cast<uint8_t>(window.pixels[at]) << 16) |
                                         (static_cast<uint8_t>(window.pixels[at + 1]) << 8) |
                                         static_cast<uint8_t>(window.pixels[at + 2]);
                    ASSERT_EQ(rgb, egaPalette[(bx + by) % 16]) << bx << "," << by;
                }
        }
    }
}

// Where the screenshots go: $XDG_PICTURES_DIR when it is a folder, else the pictures folder
// of the player's user-dirs file (relative to $HOME or absolute) when it is one, else $HOME.
TEST_F(SdlWindowKeysTest, ScreenshotsGoToThePlayersPicturesFolder) {
    const fs::path home = folder_ / "home";
    const fs::path config = folder_ / "config";
    fs::create_directories(home / "Bilder");
    fs::create_directories(folder_ / "elsewhere");
    setenv("HOME", home.c_str(), 1);
    struct FolderCase {
        const char* what;
        std::string environmentFolder;  // empty: XDG_PICTURES_DIR not set
        std::string userDirsLine;       // empty: no user-dirs file
        fs::path expected;
    };
    const std::vector<FolderCase> cases = {
        {"named in the environment", (folder_ / "pictures").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
         folder_ / "pictures"},
        {"named folder missing", (folder_ / "nothing").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Bilder"},
        {"user-dirs under home", "", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Bilder"},
        {"user-dirs absolute", "", "XDG_PICTURES_DIR=\"" + (folder_ / "elsewhere").string() + "\"",
         folder_ / "elsewhere"},
        {"user-dirs folder missing", "", "XDG_PICTURES_DIR=\"$HOME/Pictures\"", home},
        {"user-dirs relative, not used", "", "XDG_PICTURES_DIR=\"Bilder\"", home},
        {"nothing named", "", "", home},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.environmentFolder.empty())
            unsetenv("XDG_PICTURES_DIR");
        else
            setenv("XDG_PICTURES_DIR", c.environmentFolder.c_str(), 1);
        fs::remove(config / "user-dirs.dirs");
        if (!c.userDirsLine.empty())
            std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << c.userDirsLine << "\n";
        EXPECT_EQ(fs::path(desktop::picturesFolder()), c.expected);
    }
}

}  // namespace
}  // namespace tiltblox
