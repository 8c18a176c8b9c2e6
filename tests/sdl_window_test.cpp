// sdl_window_test.cpp - the desktop game's real window on a virtual X display: drawn without
// a graphics library, scaled as asked, full screen and window size found again at the next
// start, the volume heard as set, and a missing sound device told in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/platform.h"
#include "platform/shared/png.h"
#include "platform/shared/recording.h"
#include "platform/shared/scaling.h"
#include "pngcheck.h"
#include "support/boardfile.h"
#include "support/desktop.h"
#include "support/waiting.h"
#include "support/wholefile.h"
// Last, since Xlib's macros would spoil names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/xwindow.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

constexpr int screenW = 1280;
constexpr int screenH = 1024;

using test::readWhole;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.width << " x " << b.height << " at " << b.x << "," << b.y;
}

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = new test::VirtualDisplay(screenW, screenH); }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (!display->ready()) GTEST_FAIL() << display->why;
        // A window may go between being listed and being looked at: no reason to stop.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        x = XOpenDisplay(display->name.c_str());
        ASSERT_NE(x, nullptr) << "cannot open " << display->name;
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);  // to hear what a window manager hears
        char pattern[] = "/tmp/tiltblox-window-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* picture : {gamePictureFile, titlePictureFile})
            fs::copy_file(fs::path(TILTBLOX_PICTURE_DIR) / picture, folder / picture);
        settingsFile = folder / "config" / "tiltblox" / "settings";
    }
    void TearDown() override {
        if (game.pid > 0) test::stopProgram(game);
        if (x) XCloseDisplay(x);
        fs::remove_all(folder);
    }
    std::vector<std::string> environment(const std::string& audio = "dummy") const {
        return {"PATH=/usr/bin:/bin",
                "HOME=" + folder.string(),
                "XDG_CONFIG_HOME=" + (folder / "config").string(),
                "DISPLAY=" + display->name,
                "SDL_AUDIODRIVER=" + audio,
                "SDL_DISKAUDIOFILE=" + (folder / "sound.raw").string()};
    }
    void start(std::vector<std::string> arguments, const std::string& audio = "dummy") {
        arguments.insert(arguments.begin(), test::desktopGame());
        game = test::startProgram(arguments, environment(audio), folder.string());
    }

    // The game's top-level window (there is no window manager: it is a child of the root).
    // Waits for it while the game runs; when the game has ended, says so with what it said.
    Window gameWindow() {
        Window found = 0;
        bool ended = false;
        test::waitUntil([&] {
            found = test::viewableWindowNamed(x, DefaultRootWindow(x), "TILTBLOX", 3);
            siginfo_t info{};
            ended = !found && waitid(P_PID, static_cast<id_t>(game.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid == game.pid;
            return found != 0 || ended;
        });
        if (ended) ADD_FAILURE() << "the game ended without a window: " << readWhole(game.errPath);
        if (!found && !ended) ADD_FAILURE() << "no viewable window named TILTBLOX; the windows:\n" << windowTree(DefaultRootWindow(x), 3);
        return found;
    }
    // The windows under `under`, down to `depth` levels: names and whether they are viewable.
    std::string windowTree(Window under, int depth, const std::string& indent = "") {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, under, &root, &parent, &children, &count)) return "";
        std::string tree;
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            XFetchName(x, children[i], &name);
            XGetWindowAttributes(x, children[i], &attributes);
            tree += indent + std::to_string(children[i]) + " \"" + (name ? name : "") + "\" " +
                    (attributes.map_state == IsViewable ? "viewable" : "not viewable") + "\n";
            if (name) XFree(name);
            if (depth > 1) tree += windowTree(children[i], depth - 1, indent + "  ");
        }
        if (children) XFree(children);
        return tree;
    }
    Box windowBox(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return Box{rootX, rootY, attributes.width, attributes.height};
    }
    // The smallest box around everything that is not black in the window.
    Box pictureBox(Window window) {
        const Box w = windowBox(window);
        XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height),
                                  AllPlanes, ZPixmap);
        if (!image) return Box{};
        int left = w.width, top = w.height, right = -1, bottom = -1;
        for (int py = 0; py < w.height; py += 1)
            for (int px = 0; px < w.width; px += 1)
                if ((XGetPixel(image, px, py) & 0xFFFFFF) != 0) {
                    left = std::min(left, px), right = std::max(right, px);
                    top = std::min(top, py), bottom = std::max(bottom, py);
                }
        XDestroyImage(image);
        if (right < 0) return Box{};
        return Box{left, top, right - left + 1, bottom - top + 1};
    }
    // Waits until the window shows a picture other than `before` (the title picture, say) and
    // the box around it stays the same three looks running; that box, or the last one seen.
    Box settledPicture(Window window, const Box& before = Box{}) {
        Box last;
        int same = 0;
        test::waitUntil(
            [&] {
                const Box now = pictureBox(window);
                same = now.width > 0 && !(now == before) && now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            test::generousSeconds, 100);
        return last;
    }
    // With a saved game in the folder the title picture stays, with the offer to load it, until
    // a key is pressed.
    void keepASavedGame() { std::ofstream(folder / savedGameFile, std::ios::binary) << " 4 \r\n 2730 \r\n 0 \r\n"; }
    // A key on the game's keyboard, through xdotool (the pointer over the window gives it focus).
    void press(Window window, const std::string& keys) {
        const Box w = windowBox(window);
        const std::string command = "DISPLAY=" + display->name + " xdotool mousemove " +
                                    std::to_string(w.x + w.width / 2) + " " + std::to_string(w.y + w.height / 2) +
                                    " sleep 0.2 key " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Waits until the window lies where `box` says, at most a few seconds; where it lies then.
    Box waitForBox(Window window, const Box& box) {
        Box now;
        test::waitUntil([&] { return (now = windowBox(window)) == box; });
        return now;
    }
    std::string settingsText() { return readWhole(settingsFile); }
    // Waits until the settings file says `line`.
    bool fileSays(const std::string& line) {
        return test::waitUntil(
            [&] { return ("\n" + settingsText()).find("\n" + line + "\n") != std::string::npos; });
    }
    Box waitForSize(Window window, int width, int height) {
        Box now;
        test::waitUntil([&] {
            now = windowBox(window);
            return now.width == width && now.height == height;
        });
        return now;
    }

    static test::VirtualDisplay* display;
    Display* x = nullptr;
    fs::path folder;
    fs::path settingsFile;
    test::Program game;
};

test::VirtualDisplay* WindowTest::display = nullptr;

// The window's pixels come from the processor: no OpenGL, EGL or Mesa driver is loaded, and
// with no sound device there is one line about it and play goes on silently.
TEST_F(WindowTest, DrawsWithoutGraphicsLibrariesAndPlaysOnWithoutSound) {
    start({}, "no-such-driver");
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no window";
    const Box picture = settledPicture(window);
    EXPECT_GT(picture.width, 600) << "the window shows no picture: " << picture;

    const std::string maps = readWhole("/proc/" + std::to_string(game.pid) + "/maps");
    std::istringstream lines(maps);
    std::string line;
    for (const char* library : {"/libGL.", "/libGLX", "/libEGL.", "/libGLdispatch", "/dri/", "_dri.so", "libgallium",
                                "libLLVM", "libvulkan"}) {
        std::istringstream again(maps);
        while (std::getline(again, line)) EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
    EXPECT_NE(maps.find("libSDL2"), std::string::npos) << "the maps were not the game's";

    // Still running, and a key still reaches it: the title prompt gives way to play.
    press(window, "x");
    usleep(500000);
    const test::Finished finished = test::stopProgram(game);
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.err, "no sound device: playing without sound\n");
}

struct ScaleCase {
    const char* mode;
    Box area;  // where the picture lies in the 1152 x 864 window
};

TEST_F(WindowTest, EachScaleModePutsThePictureWhereItSays) {
    const ScaleCase cases[] = {
        {"sharp", {0, 0, 1152, 864}},
        {"integer", {256, 257, 640, 350}},
        {"square", {0, 117, 1152, 630}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.mode);
        keepASavedGame();
        start({"--window", "--scale", c.mode});
        const Window window = gameWindow();
        ASSERT_NE(window, 0u);
        ASSERT_EQ(windowBox(window).width, 1152);
        ASSERT_EQ(windowBox(window).height, 864);
        // The title picture, held by the offer of the saved game, is not black from side to
        // side and from page row 7 to the foot; the game screen that follows once the offer is
        // declined fills the whole area.
        const Box& a = c.area;
        const auto expectFits = [&](const Box& shown, int pageTop, const char* what) {
            SCOPED_TRACE(what);
            ASSERT_GT(shown.width, 0) << "the window never settled on " << what;
            const int top = a.y + pageTop * a.height / 350;
            EXPECT_NEAR(shown.x, a.x, 1) << shown;
            EXPECT_NEAR(shown.width, a.width, 2) << shown;
            EXPECT_NEAR(shown.y, top, 2) << shown;
            EXPECT_NEAR(shown.y + shown.height, a.y + a.height, 2) << shown;
        };
        const Box title = settledPicture(window);
        expectFits(title, 7, "the title picture");
        press(window, "d");
        expectFits(settledPicture(window, title), 0, "the game screen");
        test::stopProgram(game);
    }
    EXPECT_FALSE(fs::exists(settingsFile)) << "the command line was written down:\n" << settingsText();
}

// What the player changes is found as it was left at the next start; the command line lasts
// one run.
const Box wholeScreen{0, 0, screenW, screenH};
const Box firstWindow{64, 80, 1152, 864};  // 4:3 in nine tenths of the screen, in its middle

TEST_F(WindowTest, FullScreenAndWindowSizeAreRememberedForTheNextStart) {
    start({});
    Window window = gameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowBox(window), firstWindow) << "the first window";
    press(window, "alt+Return");
    EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "not full screen";
    EXPECT_TRUE(fileSays("fullscreen = on")) << settingsText();
    test::stopProgram(game);

    start({});
    window = gameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "not full screen again";
    press(window, "alt+Return");
    EXPECT_EQ(waitForBox(window, firstWindow), firstWindow) << "not back in the window";
    EXPECT_TRUE(fileSays("fullscreen = off")) << settingsText();
    test::stopProgram(game);

    // The player makes the window smaller, as a window manager would; it is written at the end.
    start({});
    window = gameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowBox(window), firstWindow);
    XResizeWindow(x, window, 800, 600);
    XSync(x, False);
    EXPECT_EQ(waitForSize(window, 800, 600).width, 800);
    // The game has taken the new size once it has drawn the picture across it.
    EXPECT_TRUE(test::waitUntil([&] { return pictureBox(window).width == 800; }, test::generousSeconds, 50))
        << "the picture was not drawn across the new size: " << pictureBox(window);
    EXPECT_EQ(settingsText().find("window size = 800x600"), std::string::npos) << "written before the end";
    test::stopProgram(game);
    EXPECT_TRUE(fileSays("window size = 800x600")) << settingsText();

    start({});
    window = gameWindow();
    ASSERT_NE(window, 0u);
    const Box again = windowBox(window);
    EXPECT_EQ(again.width, 800);
    EXPECT_EQ(again.height, 600);
    test::stopProgram(game);

    // Full screen for one run only: the file still says off afterwards.
    const std::string before = settingsText();
    start({"--fullscreen"});
    window = gameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "--fullscreen";
    test::stopProgram(game);
    EXPECT_EQ(settingsText(), before);
}

// On a display without a window manager (this one) full screen fills the screen with the whole
// picture, and the window comes back whole at its own size; switching on and off never
// changes the window's size in the file, whether it is chosen from the desktop or the player's.
TEST_F(WindowTest, FullScreenFillsTheScreenAndTheWindowComesBackWhole) {
    struct SwitchCase {
        const char* key;
        const char* settings;  // the settings file before, or nullptr for none
        Box window;
        const char* remembered;  // the window's size as the file says it afterwards
    };
    const SwitchCase cases[] = {
        {"F11", nullptr, firstWindow, "window size = auto"},
        {"alt+Return", nullptr, firstWindow, "window size = auto"},
        {"F11", "window size = 800x600\n", {240, 212, 800, 600}, "window size = 800x600"},
    };
    // The whole picture (sharp, 4:3) as it lies in an area of that size.
    const auto pictureIn = [](int width, int height) {
        const int pictureWidth = std::min(width, height * 4 / 3);
        const int pictureHeight = pictureWidth * 3 / 4;
        return Box{(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
    };
    // What is not black fills the picture from side to side and to its foot, and from its top
    // (the game screen) or from page row 7 (the title picture, whose top rows are black).
    const auto near = [](const Box& shown, const Box& picture) {
        const int titleTop = picture.y + 7 * picture.height / 350;
        return std::abs(shown.x - picture.x) <= 1 && std::abs(shown.width - picture.width) <= 2 &&
               (std::abs(shown.y - picture.y) <= 1 || std::abs(shown.y - titleTop) <= 2) &&
               std::abs(shown.y + shown.height - picture.y - picture.height) <= 2;
    };
    const auto waitForPicture = [&](Window window, const Box& expected) {
        Box shown;
        test::waitUntil([&] { return near(shown = pictureBox(window), expected); }, test::generousSeconds, 100);
        return shown;
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.settings ? std::string(", ") + c.settings : std::string()));
        fs::remove_all(folder / "config");
        if (c.settings) {
            fs::create_directories(settingsFile.parent_path());
            std::ofstream(settingsFile) << c.settings;
        }
        start({});
        const Window window = gameWindow();
        ASSERT_NE(window, 0u);
        ASSERT_EQ(waitForBox(window, c.window), c.window);
        const Box inWindow = pictureIn(c.window.width, c.window.height);
        EXPECT_PRED2(near, waitForPicture(window, inWindow), inWindow);

        press(window, c.key);
        EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "full screen does not fill the screen";
        const Box inScreen = pictureIn(screenW, screenH);
        EXPECT_PRED2(near, waitForPicture(window, inScreen), inScreen) << "the picture does not fill the screen";

        press(window, c.key);
        EXPECT_EQ(waitForBox(window, c.window), c.window) << "the window did not come back at its size";
        EXPECT_PRED2(near, waitForPicture(window, inWindow), inWindow) << "the picture is not whole in the window";
        test::stopProgram(game);
        EXPECT_TRUE(fileSays("fullscreen = off")) << settingsText();
        EXPECT_TRUE(fileSays(c.remembered)) << settingsText();
    }
}

// With a window manager (openbox) the game asks it for full screen, which fills the screen;
// back in the window it has its size again, and the file never takes a size the player did
// not give it.
TEST_F(WindowTest, FullScreenWithAWindowManagerNeverChangesTheRememberedSize) {
    const char* manager = "/usr/bin/openbox";
    if (::access(manager, X_OK) != 0) GTEST_SKIP() << manager << " is not installed (scripts/lib/packages names it)";
    test::Program openbox = test::startProgram({manager, "--sm-disable"},
                                               {"PATH=/usr/bin:/bin", "HOME=" + folder.string(),
                                                "DISPLAY=" + display->name},
                                               folder.string());
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const bool running = test::waitUntil([&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool said = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type,
                                             &format, &count, &after, &data) == Success &&
                          count == 1;
        if (data) XFree(data);
        return said;
    });
    ASSERT_TRUE(running) << "openbox did not start on " << display->name << ": " << test::outputSoFar(openbox);
    // It names itself on the display before it manages windows: a window of the test's own,
    // shown and framed, says that it does.
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(x, probe);
    XSync(x, False);
    // It may be asked more than once: a request that comes while it sets itself up can go
    // unanswered.
    double nextAsk = test::monotonicSeconds() + 2;
    const bool managing = test::waitUntil([&] {
        if (test::monotonicSeconds() > nextAsk) {
            XUnmapWindow(x, probe);
            XMapWindow(x, probe);
            XSync(x, False);
            nextAsk = test::monotonicSeconds() + 2;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XWindowAttributes attributes{};
        const bool framed = XQueryTree(x, probe, &root, &parent, &children, &count) && parent != root &&
                            XGetWindowAttributes(x, probe, &attributes) && attributes.map_state == IsViewable;
        if (children) XFree(children);
        return framed;
    });
    XDestroyWindow(x, probe);
    XSync(x, False);
    ASSERT_TRUE(managing) << "openbox never framed a window on " << display->name << ": "
                          << test::outputSoFar(openbox);

    struct SwitchCase {
        const char* key;
        const char* settings;  // the settings file before, or nullptr for none
        const char* remembered;
    };
    const SwitchCase cases[] = {
        {"F11", nullptr, "window size = auto"},
        {"alt+Return", "window size = 800x600\n", "window size = 800x600"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.key);
        fs::remove_all(folder / "config");
        if (c.settings) {
            fs::create_directories(settingsFile.parent_path());
            std::ofstream(settingsFile) << c.settings;
        }
        start({});
        const Window window = gameWindow();
        ASSERT_NE(window, 0u) << "no window";
        const Box before = windowBox(window);
        const std::string activate = "DISPLAY=" + display->name + " xdotool windowactivate --sync " +
                                     std::to_string(window) + " sleep 0.2 key " + c.key;
        ASSERT_EQ(std::system(activate.c_str()), 0) << activate;
        EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "the window manager's full screen";
        EXPECT_TRUE(fileSays("fullscreen = on")) << settingsText();
        press(window, c.key);
        EXPECT_EQ(waitForBox(window, before), before) << "not back at its size";
        test::stopProgram(game);
        EXPECT_TRUE(fileSays("fullscreen = off")) << settingsText();
        EXPECT_TRUE(fileSays(c.remembered)) << settingsText();
    }

    // Started in full screen where the player left it so: the window manager shows it full
    // screen at once, and F11 brings the window at the size chosen from the desktop.
    {
        fs::remove_all(folder / "config");
        fs::create_directories(settingsFile.parent_path());
        std::ofstream(settingsFile) << "fullscreen = on\n";
        start({});
        const Window window = gameWindow();
        ASSERT_NE(window, 0u) << "no window";
        EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "not full screen from the start";
        const std::string activate = "DISPLAY=" + display->name + " xdotool windowactivate --sync " +
                                     std::to_string(window) + " sleep 0.2 key F11";
        ASSERT_EQ(std::system(activate.c_str()), 0) << activate;
        const Box back = waitForSize(window, firstWindow.width, firstWindow.height);
        EXPECT_EQ(back.width, firstWindow.width) << back;
        EXPECT_EQ(back.height, firstWindow.height) << back;
        test::stopProgram(game);
        EXPECT_TRUE(fileSays("fullscreen = off")) << settingsText();
        EXPECT_TRUE(fileSays("window size = auto")) << settingsText();
    }

    // Once the window manager has gone (its name may stay on the display), full screen is the
    // window's own doing again.
    test::stopProgram(openbox);
    fs::remove_all(folder / "config");
    start({});
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_EQ(windowBox(window), firstWindow);
    press(window, "F11");
    EXPECT_EQ(waitForBox(window, wholeScreen), wholeScreen) << "full screen after the window manager has gone";
    press(window, "F11");
    EXPECT_EQ(waitForBox(window, firstWindow), firstWindow);
}

// The page screenshots (F12) in the game's folder, oldest first.
std::vector<fs::path> pageShots(const fs::path& folder) {
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tiltblox-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png" &&
            name.find("-window") == std::string::npos)
            shots.push_back(entry.path());
    }
    std::sort(shots.begin(), shots.end());
    return shots;
}

// Where the catcher stands on a page screenshot: the left edge and the width of what is not
// the blue background in the band under the foot of the ramp and its shadow (page rows 81 to
// 100, where the catcher or the block it holds is, left of the panel); -1 when nothing is there.
struct Catcher {
    int left = -1;
    int width = 0;
};

Catcher catcherOn(const testing::DecodedPng& page) {
    int left = page.width;
    int right = -1;
    for (int y = 81; y <= 100; ++y)
        for (int x = 0; x < 470; ++x)
            if (static_cast<uint8_t>(page.pixels[static_cast<size_t>(y) * page.width + x]) != 1) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? Catcher{} : Catcher{left, right - left + 1};
}

// The player holds the right arrow, then the down arrow too, on the real keyboard: the catcher
// goes on to the far side, as up and down move nothing in play.
TEST_F(WindowTest, DownHeldTooNeverStopsTheCatcher) {
    start({});
    const Window window = gameWindow();
    ASSERT_NE(window, 0u);
    const auto shot = [&](size_t count, testing::DecodedPng& page) {
        if (!test::waitUntil([&] { return pageShots(folder).size() >= count; })) return false;
        const std::vector<fs::path> shots = pageShots(folder);
        return test::waitUntil([&] {  // until it is written whole
            return testing::decodePng(shots[count - 1].string(), page) && page.colourType == 3 &&
                   page.pixels.size() == static_cast<size_t>(screenWidth) * screenHeight;
        });
    };
    // Any key at the title prompt begins play (a key before it is shown is dropped); X means
    // nothing in play. Pressed until a screenshot shows the game screen: under the ramp
    // nothing but the catcher on the blue ground.
    // Each look is the only page screenshot in the folder (several in one second are not
    // named in the order they were taken).
    const auto onlyShot = [&](testing::DecodedPng& page) {
        for (const fs::path& old : pageShots(folder)) fs::remove(old);
        press(window, "F12");
        return shot(1, page);
    };
    testing::DecodedPng before;
    int looks = 0;
    const bool playing = test::waitUntil([&] {
        press(window, "x");
        ++looks;
        if (!onlyShot(before)) return false;
        const Catcher seen = catcherOn(before);
        return seen.width > 10 && seen.width < 60;
    }, test::generousSeconds, 300);
    ASSERT_TRUE(playing) << "play never began: no catcher alone under the ramp in " << looks << " screenshots";
    const Catcher from = catcherOn(before);

    // Right held for about two seconds, down held too from a quarter of a second on.
    const std::string hold = "DISPLAY=" + display->name +
                             " xdotool keydown Right sleep 0.25 keydown Down sleep 1.75 key F12 keyup Down keyup Right";
    for (const fs::path& old : pageShots(folder)) fs::remove(old);
    ASSERT_EQ(std::system(hold.c_str()), 0) << hold;
    testing::DecodedPng after;
    ASSERT_TRUE(shot(1, after)) << "no second screenshot of the page";
    const Catcher to = catcherOn(after);
    // Held that long the catcher crosses most of the ten lanes; stopped by the down arrow it
    // would have moved one.
    EXPECT_GE(to.left - from.left, 5 * from.width)
        << "the catcher went from x " << from.left << " to " << to.left << " (it is " << from.width << " wide)";
}

// The loudest sample the game sent to the sound device.
float loudestSample(const fs::path& raw) {
    const std::string bytes = readWhole(raw);
    float loudest = 0;
    for (size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float)) {
        float sample = 0;
        std::memcpy(&sample, bytes.data() + i, sizeof sample);
        loudest = std::max(loudest, std::abs(sample));
    }
    return loudest;
}

TEST_F(WindowTest, TheVolumeIsHeardAsSet) {
    struct VolumeCase {
        std::vector<std::string> arguments;
        const char* settings;  // the settings file's text, or nullptr for none
        double share;          // of the full volume's loudest sample
    };
    const VolumeCase cases[] = {
        {{}, nullptr, 1.0},
        {{"--volume", "50"}, nullptr, 0.25},
        {{"--mute"}, nullptr, 0.0},
        {{}, "volume = 50\n", 0.25},
        {{"--volume", "100"}, "volume = 10\n", 1.0},
    };
    float full = 0;
    for (const VolumeCase& c : cases) {
        std::string what = c.settings ? c.settings : "";
        for (const std::string& a : c.arguments) what += " " + a;
        SCOPED_TRACE(what);
        fs::remove(folder / "sound.raw");
        fs::remove(settingsFile);
        if (c.settings) {
            fs::create_directories(settingsFile.parent_path());
            std::ofstream(settingsFile) << c.settings;
        }
        start(c.arguments, "disk");
        const Window window = gameWindow();
        ASSERT_NE(window, 0u);
        // Any key at the title prompt begins play (a key before it is shown is dropped), and
        // the falling blocks tick from the start; X means nothing in play.
        for (int i = 0; i < 6; ++i) {
            press(window, "x");
            usleep(300000);
        }
        sleep(1);
        const test::Finished finished = test::stopProgram(game);
        EXPECT_EQ(finished.err, "");
        const float loudest = loudestSample(folder / "sound.raw");
        if (c.arguments.empty() && !c.settings) {
            full = loudest;
            ASSERT_GT(full, 0.05f) << "the intro made no sound";
            continue;
        }
        EXPECT_NEAR(loudest, full * c.share, full * 0.02) << "full volume peaks at " << full;
    }
}

// ---------------------------------------------------------------- a game played, recorded and replayed

namespace replaycheck {

std::string windowPixels(Display* x, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return "";
    std::string pixels(image->data, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height));
    XDestroyImage(image);
    return pixels;
}

// Waits until the window's picture stays the same for a few looks: what the game shows now.
bool settled(Display* x, Window window, int looks = 4) {
    std::string last;
    int same = 0;
    bool gone = false;
    return test::waitUntil(
               [&] {
                   std::string now = windowPixels(x, window);
                   gone = now.empty();
                   same = now == last ? same + 1 : 0;
                   last = std::move(now);
                   return gone || same >= looks;
               },
               test::generousSeconds, 80) &&
           !gone;
}

// The share of the bytes of two pictures of the window that differ (1 when their sizes do).
double differingShare(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return 1;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

// Waits until the window shows something else than `before`: the game took the key.
bool changedFrom(Display* x, Window window, const std::string& before) {
    return test::waitUntil([&] { return windowPixels(x, window) != before; });
}

// The screenshot files the game names on stderr ("screenshot: PATH"), once there are `count`.
std::vector<std::string> screenshots(const test::Program& program, size_t count) {
    std::vector<std::string> paths;
    test::waitUntil(
        [&] {
            paths.clear();
            std::istringstream err(readWhole(program.errPath));
            std::string line;
            while (std::getline(err, line))
                if (line.rfind("screenshot: ", 0) == 0) paths.push_back(line.substr(12));
            return paths.size() >= count;
        },
        test::generousSeconds, 40);
    return paths;
}

// The page of a PNG the game or the runner wrote (8-bit, palette, no interlace): its pixels.
uint32_t bigEndian(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

}  // namespace replaycheck

// A real game in the window, played with keys at uneven moments and recorded; screenshots (F12)
// at two moments. The recording replayed on the headless machine shows the same page at those
// moments, sharp-scaled to the window's size the same, and leaves the same board file.
TEST_F(WindowTest, AGamePlayedHereReplaysHeadlessAsItWasShown) {
    start({"--data-dir", folder.string()});
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no game window";
    ASSERT_TRUE(replaycheck::settled(x, window)) << "the title never settled";
    press(window, "space");
    const std::string moves = "DISPLAY=" + display->name +
                              " xdotool sleep 0.9 key Right sleep 0.23 key Right sleep 0.61 key Left sleep 1.37 key "
                              "Right sleep 0.4 key space";
    ASSERT_EQ(std::system(moves.c_str()), 0);
    // A key the game reads in passing may come while it holds a block, when only the moves
    // count (and the screen stands still too): it is pressed again until another page stands
    // there, waiting for a key.
    const auto bringUp = [&](const char* key) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string before = replaycheck::windowPixels(x, window);
            press(window, key);
            if (replaycheck::settled(x, window, 10) &&
                replaycheck::differingShare(before, replaycheck::windowPixels(x, window)) > 0.3)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(bringUp("p")) << "the pause never came";  // the game waits for a key
    press(window, "F12");
    ASSERT_EQ(replaycheck::screenshots(game, 1).size(), 1u) << "no screenshot of the pause";
    ASSERT_TRUE(replaycheck::settled(x, window)) << "the notice of the screenshot never went";
    const std::string paused = replaycheck::windowPixels(x, window);
    press(window, "x");
    ASSERT_TRUE(replaycheck::changedFrom(x, window, paused)) << "the pause never ended";
    const std::string more = "DISPLAY=" + display->name + " xdotool sleep 1.7 key Left sleep 0.3 key Left";
    ASSERT_EQ(std::system(more.c_str()), 0);
    ASSERT_TRUE(bringUp("c")) << "the board never came";  // it is written, and the game waits for a key
    press(window, "F12");
    const std::vector<std::string> shots = replaycheck::screenshots(game, 2);
    ASSERT_EQ(shots.size(), 2u) << "no screenshot of the board";
    ASSERT_TRUE(replaycheck::settled(x, window)) << "the notice of the screenshot never went";
    const std::string board = replaycheck::windowPixels(x, window);
    press(window, "x");
    ASSERT_TRUE(replaycheck::changedFrom(x, window, board)) << "the board never went";
    test::stopProgram(game);

    // The recording: one, and the two waits the keys x ended.
    std::vector<fs::path> recordings;
    for (const auto& entry : fs::directory_iterator(folder / "replays")) recordings.push_back(entry.path());
    ASSERT_EQ(recordings.size(), 1u) << "one run, one recording";
    const std::string bytes = readWhole(recordings[0]);
    recording::Header header;
    std::string error;
    ASSERT_TRUE(recording::readHeader(bytes, header, error)) << error;
    recording::Reader reader;
    recording::startReading(reader, bytes, header);
    recording::Record record;
    std::vector<uint64_t> waits;
    std::string keys;  // for a message
    while (recording::nextRecord(reader, record)) {
        if (record.kind == recording::Kind::keyWait && record.character == 'x') waits.push_back(record.tick);
        if (record.kind <= recording::Kind::keyWait)
            keys += " " + std::to_string(record.tick) + (record.kind == recording::Kind::keyWait ? ":wait:" : ":") +
                    std::to_string(record.character) + "/" + std::to_string(record.scan);
    }
    ASSERT_EQ(waits.size(), 2u) << "the pause and the board each waited for x; the keys:" << keys;

    const fs::path replayFolder = folder / "replayed";
    fs::create_directories(replayFolder);
    for (const char* picture : {gamePictureFile, titlePictureFile})
        fs::copy_file(folder / picture, replayFolder / picture);
    const std::string sim = (fs::path(test::desktopGame()).parent_path() / "tiltblox-sim").string();
    test::Program replay = test::startProgram(
        {sim, "--replay", recordings[0].string(), "--shot", std::to_string(waits[0]) + ":pause.png", "--shot",
         std::to_string(waits[1]) + ":board.png"},
        {"PATH=/usr/bin:/bin"}, replayFolder.string());
    const test::Finished replayed = test::waitForProgram(replay);
    ASSERT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    EXPECT_NE(replayed.out.find("verdict=ok"), std::string::npos) << replayed.out;

    const fs::path pages[2] = {replayFolder / "pause.png", replayFolder / "board.png"};
    for (int i = 0; i < 2; ++i) {
        const std::string shown = readWhole(shots[i]);
        const std::string page = readWhole(pages[i]);
        EXPECT_TRUE(shown == page) << "the replayed page differs from the screenshot " << shots[i];
        // The window's picture: the replayed page sharp-scaled to the window's size the same way.
        const std::string windowShot = readWhole(shots[i].substr(0, shots[i].size() - 4) + "-window.png");
        ASSERT_GT(windowShot.size(), 24u);
        const int width = static_cast<int>(replaycheck::bigEndian(windowShot, 16));
        const int height = static_cast<int>(replaycheck::bigEndian(windowShot, 20));
        const PictureArea area = scaledArea(ScaleMode::sharp, width, height);
        std::vector<uint32_t> scaled(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
        PageScaling scaling;
        uint32_t palette[16];
        argbPalette(egaPalette, palette);
        planScaling(scaling, area.width, area.height, palette);
        testing::DecodedPng decoded;
        ASSERT_TRUE(testing::decodePng(pages[i].string(), decoded)) << pages[i];
        ASSERT_EQ(decoded.pixels.size(), static_cast<size_t>(pagePixelCount));
        scaleRows(reinterpret_cast<const uint8_t*>(decoded.pixels.data()), scaling, 0, area.height - 1, scaled.data() + static_cast<size_t>(area.y) * width + area.x,
                  width);
        const fs::path ours = replayFolder / ("scaled" + std::to_string(i) + ".png");
        ASSERT_TRUE(writeColourPng(scaled.data(), width, height, ours.string()));
        EXPECT_TRUE(readWhole(ours) == windowShot) << "the replayed page scaled differs from the window " << shots[i];
    }
    EXPECT_TRUE(readWhole(folder / scoreBoardFile) == readWhole(replayFolder / scoreBoardFile))
        << "the board file differs";
    EXPECT_FALSE(readWhole(folder / scoreBoardFile).empty()) << "the board was not written";
}

// A recorded game watched in the window with the right arrow pressed twice, sixteen times as
// fast: the watch runs to the recorded end and closes, with no word of going astray, however
// far the fast clock gets ahead of what the window can show; its folder is gone after it.
TEST_F(WindowTest, ARecordingWatchedSixteenTimesAsFastRunsToItsEnd) {
    const fs::path recorded = folder / "recorded";
    fs::create_directories(recorded);
    for (const char* picture : {gamePictureFile, titlePictureFile})
        fs::copy_file(folder / picture, recorded / picture);
    // A game begun, the catcher steered, quit after a minute and a quarter, and no other game.
    std::ofstream(recorded / "keys") << "38 space\n60 right\n90 right\n1400 q\n1430 y\n1500 enter\n1530 n\n";
    const std::string sim = (fs::path(test::desktopGame()).parent_path() / "tiltblox-sim").string();
    test::Program recording =
        test::startProgram({sim, "--keys", "keys", "--record", "game.rec"}, {"PATH=/usr/bin:/bin"}, recorded.string());
    const test::Finished made = test::waitForProgram(recording);
    ASSERT_EQ(made.status, 0) << made.out << made.err;

    const fs::path temporary = folder / "temporary";
    fs::create_directories(temporary);
    std::vector<std::string> environment = this->environment();
    environment.push_back("TMPDIR=" + temporary.string());
    game = test::startProgram({test::desktopGame(), "--data-dir", folder.string(), "--watch",
                               (recorded / "game.rec").string()},
                              environment, folder.string());
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no window for the watch";
    press(window, "Right");
    press(window, "Right");
    const test::Finished watched = test::waitForProgram(game, test::generousSeconds);
    game = test::Program{};
    EXPECT_EQ(watched.status, 0) << watched.out << watched.err;
    EXPECT_EQ(watched.out.find("astray"), std::string::npos) << watched.out;
    EXPECT_TRUE(fs::is_empty(temporary)) << "the watch left its folder behind";
}

}  // namespace
}  // namespace tiltblox

namespace tiltblox {
namespace {

// The page as the window shows it: for each page pixel, the palette colour nearest to the
// window's pixel in its middle (the picture fills the 4:3 window).
std::vector<uint8_t> pageSeenIn(Display* x, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    std::vector<uint8_t> page;
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return page;
    page.resize(static_cast<size_t>(screenWidth) * screenHeight);
    for (int y = 0; y < screenHeight; ++y)
        for (int px = 0; px < screenWidth; ++px) {
            const uint32_t rgb = XGetPixel(image, (2 * px + 1) * attributes.width / (2 * screenWidth),
                                           (2 * y + 1) * attributes.height / (2 * screenHeight)) & 0xFFFFFF;
            int best = 0;
            int bestDistance = 1 << 30;
            for (int c = 0; c < 16; ++c) {
                const int dr = static_cast<int>(rgb >> 16) - static_cast<int>(egaPalette[c] >> 16);
                const int dg = static_cast<int>(rgb >> 8 & 0xFF) - static_cast<int>(egaPalette[c] >> 8 & 0xFF);
                const int db = static_cast<int>(rgb & 0xFF) - static_cast<int>(egaPalette[c] & 0xFF);
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) best = c, bestDistance = distance;
            }
            page[static_cast<size_t>(y) * screenWidth + px] = static_cast<uint8_t>(best);
        }
    XDestroyImage(image);
    return page;
}

// Where the catcher stands at the foot of the ramp: the middle of what is not the blue ground
// in its rows, or -1 when it is not there (another page is shown, or a block is being carried).
int catcherAt(const std::vector<uint8_t>& page) {
    if (page.empty()) return -1;
    int count = 0, sum = 0, least = screenWidth, most = -1;
    for (int y = 80; y <= 87; ++y)
        for (int x = 8; x < 430; ++x)
            if (page[static_cast<size_t>(y) * screenWidth + x] != 1) {
                ++count, sum += x;
                least = std::min(least, x), most = std::max(most, x);
            }
    if (count < 40 || most - least > 40) return -1;
    return sum / count;
}

// The title picture (the pause and the board are drawn on it): its lettering fills the rows
// where the catcher stands on the play field.
bool titleShown(const std::vector<uint8_t>& page) {
    if (page.empty()) return false;
    int count = 0;
    for (int y = 80; y <= 87; ++y)
        for (int x = 8; x < 430; ++x) count += page[static_cast<size_t>(y) * screenWidth + x] != 1;
    return count > 1000;
}

// A block on the ramp: the play loop runs.
bool blockOnRamp(const std::vector<uint8_t>& page) {
    if (page.empty()) return false;
    for (int y = 12; y < 68; ++y)
        for (int x = 80; x < 400; ++x)
            switch (page[static_cast<size_t>(y) * screenWidth + x]) {
            case 0: case 2: case 4: case 9: case 13: case 14:
                return true;
            default:
                break;
            }
    return false;
}

// The quit question: a wide yellow box over the bins.
bool quitAsked(const std::vector<uint8_t>& page) {
    if (page.empty()) return false;
    for (int y = 140; y < 300; ++y) {
        int run = 0;
        for (int x = 240; x < 640; ++x) {
            run = page[static_cast<size_t>(y) * screenWidth + x] == 14 ? run + 1 : 0;
            if (run >= 100) return true;
        }
    }
    return false;
}

// A level played with the player's own keys, on the real window: A and D move the catcher,
// the left arrow taken out of play does nothing, F pauses and B shows the board, and at those
// prompts A is A (it goes on, and moves nothing); X asks to quit, and the initials typed with
// A, D and W are those letters on the board.
TEST_F(WindowTest, OwnKeysPlayAndThePromptsTakeEveryKeyAsItself) {
    fs::create_directories(settingsFile.parent_path());
    std::ofstream(settingsFile) << "key left = a -left\nkey right = d\nkey drop = w\nkey pause = f\n"
                                   "key board = b\nkey quit = x\nkey sound = m\nkey quit = q\n";
    // A saved game at level 15 (the next is 16) with points for the board; no intro.
    std::ofstream(folder / savedGameFile, std::ios::binary) << " 15 \r\n 2730 \r\n 0 \r\n";
    std::ofstream(folder / restartMarkerFile, std::ios::binary) << "1\r\n";
    start({"--window"});
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no window";

    // Waits until the window shows what `seen` looks for.
    auto waitFor = [&](const char* what, auto seen) {
        std::vector<uint8_t> page;
        if (test::waitUntil([&] { return seen(page = pageSeenIn(x, window)); }, test::generousSeconds, 50))
            return page;
        ADD_FAILURE() << "the window never showed " << what;
        return std::vector<uint8_t>{};
    };
    // Presses `key` until the window shows what `seen` looks for, a few seconds after each
    // press (a key of play pressed while a block is being carried does nothing, as ever).
    auto pressUntil = [&](const char* key, auto seen) {
        return test::waitUntil([&] {
            press(window, key);
            return test::waitUntil([&] { return seen(pageSeenIn(x, window)); }, 5, 50);
        }, test::generousSeconds, 0);
    };
    // The catcher where it stands once it stands still (not while a caught block is carried),
    // once it stands elsewhere than `before` when that is given.
    auto catcherNow = [&](int before = -1) {
        int last = -2;
        int same = 0;
        if (test::waitUntil([&] {
                const int now = catcherAt(pageSeenIn(x, window));
                same = now >= 0 && now == last ? same + 1 : 0;
                last = now;
                return same >= 2 && now != before;
            }))
            return last;
        ADD_FAILURE() << "the catcher never stood still" << (before >= 0 ? " elsewhere" : "");
        return -1;
    };
    // One lane is 40 to 50 pixels of the page across.
    auto lanes = [](int from, int to) { return (to - from + (to > from ? 22 : -22)) / 45; };

    // The saved game is loaded (L at the offer) and the level begins.
    ASSERT_TRUE(pressUntil("l", blockOnRamp)) << "the level never began";

    const int first = catcherNow();
    ASSERT_GE(first, 0);
    press(window, "d d d");
    const int right = catcherNow(first);
    EXPECT_EQ(lanes(first, right), 3) << "D moved the catcher from " << first << " to " << right;
    // The left arrow is out of play: with D after it the catcher goes one lane right.
    press(window, "Left d");
    const int further = catcherNow(right);
    EXPECT_EQ(lanes(right, further), 1) << "from " << right << " to " << further;
    press(window, "a");
    const int back = catcherNow(further);
    EXPECT_EQ(lanes(further, back), -1) << "A moved the catcher from " << further << " to " << back;

    // F pauses and B shows the board: the play field gives way to the title page; at both
    // prompts A is A, which goes on and moves nothing (D after it moves one lane right). A
    // key of play pressed while a block is being carried does nothing, as ever: pressed
    // again then.
    for (const char* key : {"f", "b"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(pressUntil(key, titleShown)) << "the play field stayed";
        press(window, "a");
        waitFor("the play field again", [](const std::vector<uint8_t>& page) { return catcherAt(page) >= 0; });
        press(window, "d");
        const int after = catcherNow(back);
        EXPECT_EQ(lanes(back, after), 1) << "from " << back << " to " << after;
        press(window, "a");
        EXPECT_EQ(catcherNow(after), back);
    }

    // X asks to quit; Y ends the game, and the initials are typed with the keys of play.
    ASSERT_TRUE(pressUntil("x", quitAsked)) << "X never asked to quit";
    press(window, "y a d w Return");
    std::vector<std::string> fields;
    test::waitUntil([&] {
        fields = test::boardFields(folder / scoreBoardFile);
        return fields.size() >= 7 && fields[4].find('w') != std::string::npos;
    });
    ASSERT_GE(fields.size(), 7u) << "no board written";
    EXPECT_EQ(fields[4], "adw");
    EXPECT_EQ(fields[5], " 16");
    EXPECT_EQ(fields[6], "2730");
    const test::Finished finished = test::stopProgram(game);
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.err, "");
}

// How many pixels of `colour` stand in rows `top`..`bottom`, columns `left`..`right`.
int pixelsOf(const std::vector<uint8_t>& page, uint8_t colour, int top, int bottom, int left, int right) {
    if (page.empty()) return 0;
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) count += page[static_cast<size_t>(y) * screenWidth + x] == colour;
    return count;
}

// The level's end is announced on a yellow line of text in the message line.
bool levelOverShown(const std::vector<uint8_t>& page) { return pixelsOf(page, 14, 83, 96, 250, 385) > 1000; }

// The continue offer: its two light cyan lines beside the bins.
bool continueOffered(const std::vector<uint8_t>& page) { return pixelsOf(page, 11, 191, 217, 305, 448) > 200; }

// The colour picked at the continue offer stands in the panel, a cell of that colour.
int pickedColour(const std::vector<uint8_t>& page) {
    return page.empty() ? -1 : page[static_cast<size_t>(229) * screenWidth + 377];
}

// The next-level prompt: white on red in the message line.
bool nextLevelPrompted(const std::vector<uint8_t>& page) { return pixelsOf(page, 4, 83, 96, 140, 467) > 1500; }

// A whole level played with the player's own keys only, on the real window: A and D move the
// catcher and W lets a caught block go while the bins fill, the level ends, and at the screen
// that follows a key that is a key of play (B shows the board in play) is itself: B picks blue
// at the continue offer, A starts the next level.
TEST_F(WindowTest, OwnKeysPlayAWholeLevelToItsEnd) {
    fs::create_directories(settingsFile.parent_path());
    std::ofstream(settingsFile) << "key left = a -left\nkey right = d\nkey drop = w\nkey pause = f\n"
                                   "key board = b\nkey quit = x\n";
    // A saved game at level 15: the next, 16, has side walls and fast blocks; its quota is
    // beyond these points, so its end leads to the continue offer.
    std::ofstream(folder / savedGameFile, std::ios::binary) << " 15 \r\n 0 \r\n 0 \r\n";
    std::ofstream(folder / restartMarkerFile, std::ios::binary) << "1\r\n";
    start({"--window"});
    const Window window = gameWindow();
    ASSERT_NE(window, 0u) << "no window";

    std::vector<uint8_t> page;
    auto shows = [&](auto seen) { return seen(page = pageSeenIn(x, window)); };
    ASSERT_TRUE(test::waitUntil([&] {
        press(window, "l");
        return test::waitUntil([&] { return shows(blockOnRamp); }, 5, 50);
    }, test::generousSeconds, 0)) << "the level never began";

    // D moves the catcher right and A back, as the player's own keys.
    auto standing = [&] {
        int last = -2, same = 0;
        test::waitUntil([&] {
            const int now = catcherAt(pageSeenIn(x, window));
            same = now >= 0 && now == last ? same + 1 : 0;
            last = now;
            return same >= 2;
        });
        return same >= 2 ? last : -1;
    };
    const int first = standing();
    ASSERT_GE(first, 0) << "the catcher never stood still";
    int moved = -1;
    ASSERT_TRUE(test::waitUntil([&] {
        press(window, "d");
        return test::waitUntil([&] { return (moved = standing()) > first; }, 2, 20);
    }, test::generousSeconds, 0)) << "D never moved the catcher right of " << first;

    // The bins fill while the catcher wanders and caught blocks are let go.
    const char* moves[] = {"d w", "d d w", "a w", "a a a w", "d w", "a a w"};
    int turn = 0;
    const bool ended = test::waitUntil([&] {
        if (shows(levelOverShown)) return true;
        press(window, moves[turn++ % 6]);
        return test::waitUntil([&] { return shows(levelOverShown); }, 0.3, 20);
    }, 240, 0);
    ASSERT_TRUE(ended) << "the level never ended (" << turn << " turns of keys)";

    // The quota missed, the continue offer asks for a colour: B picks blue.
    ASSERT_TRUE(test::waitUntil([&] { return shows(continueOffered); }, test::generousSeconds, 50))
        << "no continue offer after the level's end";
    ASSERT_NE(pickedColour(page), 9) << "blue stood in the panel before it was picked";
    press(window, "b");
    EXPECT_TRUE(test::waitUntil([&] { return pickedColour(pageSeenIn(x, window)) == 9; }, test::generousSeconds, 50))
        << "B did not pick blue at the continue offer";

    // Won, the next-level prompt takes A as a key like any other and the next level begins;
    // lost, the board follows on the title picture.
    ASSERT_TRUE(test::waitUntil([&] { return shows(nextLevelPrompted) || shows(titleShown); },
                                test::generousSeconds, 50))
        << "neither the next level's prompt nor the board followed the offer";
    if (nextLevelPrompted(page)) {
        // The prompt blinks before it takes a key, and a key pressed meanwhile is dropped.
        EXPECT_TRUE(test::waitUntil([&] {
            press(window, "a");
            return test::waitUntil([&] { return shows(blockOnRamp) && !nextLevelPrompted(page); }, 3, 50);
        }, test::generousSeconds, 0))
            << "A at the next-level prompt did not start the next level";
    }
    test::stopProgram(game);
}

}  // namespace
}  // namespace tiltblox
