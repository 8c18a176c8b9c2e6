// sdl_windowkeys_test.cpp - the window's own keys on the real SDL back end: the help card that
// stands the game still, the volume keys, full screen and the screenshots, none of which the
// game ever sees or finds on its pages.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
#include "special_files.h"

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
        const uint8_t* shown = window::overlayCompose(pagePixels(shownPage()), composed, window::machineClock(),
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
    fs::create_directories(config);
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

// A user-dirs file that is not a small plain file (a FIFO, a link to one, a device or a huge
// file without a line end) is no user-dirs file: F12 neither waits on it nor reads it whole,
// and the screenshots go to the home folder.
TEST_F(SdlWindowKeysTest, AUserDirsFileThatIsNoFileIsPassedOver) {
    const fs::path home = folder_ / "home";
    const fs::path config = folder_ / "config";
    fs::create_directories(home / "Bilder");
    fs::create_directories(config);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    const std::string listing = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    struct UserDirsCase {
        const char* what;
        std::function<std::string(const fs::path&)> make;  // "" when made, else why not
        fs::path expected;
    };
    const std::vector<UserDirsCase> cases = {
        {"a FIFO", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0666) == 0 ? "" : "no mkfifo"; }, home},
        {"a link to a FIFO",
         [](const fs::path& f) {
             if (::mkfifo((f.string() + ".fifo").c_str(), 0666) != 0) return "no mkfifo";
             return ::symlink((f.filename().string() + ".fifo").c_str(), f.c_str()) == 0 ? "" : "no symlink";
         },
         home},
        {"a device that never ends",
         [](const fs::path& f) {
             if (::geteuid() != 0) return "making a device needs root";
             return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? "" : "no mknod";
         },
         home},
        {"256 MiB with no line end",
         [](const fs::path& f) {
             const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
             const bool made = fd >= 0 && ::ftruncate(fd, 256 << 20) == 0;
             if (fd >= 0) ::close(fd);
             return made ? "" : "no sparse file";
         },
         home},
        {"the listing after 64 KiB of comments",
         [&](const fs::path& f) {
             std::ofstream(f) << std::string(70000, '#') << "\n" << listing;
             return "";
         },
         home},
        {"a plain listing", [&](const fs::path& f) {
             std::ofstream(f) << listing;
             return "";
         },
         home / "Bilder"},
    };
    for (const UserDirsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        for (const char* name : {"user-dirs.dirs", "user-dirs.dirs.fifo"}) fs::remove(config / name, ignored);
        const std::string why = c.make(config / "user-dirs.dirs");
        if (!why.empty()) {
            std::cout << "skipped " << c.what << ": " << why << "\n";
            continue;
        }
        // The player's own folders and file, readable by the player whatever this process's
        // umask (the child below may be another user).
        for (const fs::path& folder : {config, home, home / "Bilder"}) ::chmod(folder.c_str(), 0755);
        if (fs::is_regular_file(fs::symlink_status(config / "user-dirs.dirs"))) ::chmod((config / "user-dirs.dirs").c_str(), 0644);
        const std::string fault = specialtest::inGuardedChild(folder_.string(), [&]() -> std::string {
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            const fs::path found = desktop::picturesFolder();
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            if (after.ru_maxrss - before.ru_maxrss > 16 * 1024)
                return "reading it took " + std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024) + " MB more";
            return found == c.expected ? "" : "went to " + found.string();
        }, 10);
        EXPECT_EQ(fault, "");
    }
}

// The screenshots are new files: what already stands at a name they might take (a link to
// the player's file, a dangling link, a FIFO, a plain file) is neither written nor waited on,
// and F12 takes the next free name.
TEST_F(SdlWindowKeysTest, ScreenshotsAreNewFilesNeverWrittenThroughWhatIsThere) {
    const fs::path pictures = folder_ / "pictures";
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const std::string mine = "the player's own file\n";
    std::ofstream(folder_ / "mine.txt") << mine;
    struct Obstacle {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Obstacle obstacles[] = {
        {"a link to the player's file",
         [&](const fs::path& at) { fs::create_symlink(folder_ / "mine.txt", at); }},
        {"a dangling link", [&](const fs::path& at) { fs::create_symlink(folder_ / "made-through-a-link", at); }},
        {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0666); }},
        {"a plain file", [](const fs::path& at) { std::ofstream(at) << "an older picture"; }},
    };
    for (const Obstacle& obstacle : obstacles) {
        for (const char* which : {".png", "-window.png"}) {
            SCOPED_TRACE(std::string(obstacle.what) + " at the " + which + " name");
            fs::remove_all(pictures);
            fs::create_directories(pictures);
            // The names of this second and the next few: the shot is taken within them.
            std::vector<fs::path> placed;
            const std::time_t now = std::time(nullptr);
            for (int ahead = 0; ahead < 4; ++ahead) {
                const std::time_t moment = now + ahead;
                std::tm local{};
                localtime_r(&moment, &local);
                char stamp[32];
                std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
                placed.push_back(pictures / (std::string("tiltblox-") + stamp + which));
                obstacle.make(placed.back());
            }
            std::map<fs::path, std::string> before;
            for (const fs::path& at : placed) before[at] = specialtest::whatIsAt(at.string());

            // Should F12 wait on a FIFO, the watcher frees it and the test fails at once.
            std::atomic<bool> done{false};
            std::atomic<bool> freed{false};
            std::thread watcher([&] {
                for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (done) return;
                freed = true;
                for (const fs::path& at : placed) {
                    const int fd = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
            });
            pushKey(SDL_SCANCODE_F12);
            ::testing::internal::CaptureStderr();
            backend::pumpEvents();
            const std::string said = ::testing::internal::GetCapturedStderr();
            done = true;
            watcher.join();
            EXPECT_FALSE(freed) << "F12 waited on a FIFO";

            for (const fs::path& at : placed) EXPECT_EQ(specialtest::whatIsAt(at.string()), before[at]) << at;
            EXPECT_EQ(test::readWhole(folder_ / "mine.txt"), mine);
            EXPECT_FALSE(fs::exists(folder_ / "made-through-a-link")) << "a file was made through a link";
            if (obstacle.what == std::string("a plain file")) {
                for (const fs::path& at : placed) EXPECT_EQ(test::readWhole(at), "an older picture");
            }

            // A new pair of pictures under a free name, and the notice says where.
            size_t fresh = 0;
            for (const auto& entry : fs::directory_iterator(pictures)) {
                if (before.count(entry.path()) || entry.is_symlink() || !entry.is_regular_file()) continue;
                testing::DecodedPng png;
                EXPECT_TRUE(testing::decodePng(entry.path().string(), png)) << entry.path();
                ++fresh;
            }
            EXPECT_EQ(fresh, 2u) << said;
            EXPECT_NE(said.find("screenshot: " + pictures.string()), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace tiltblox
