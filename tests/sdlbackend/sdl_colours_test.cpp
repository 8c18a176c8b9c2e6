// sdl_colours_test.cpp - the colour modes as a player sees them: the real window on a virtual
// X display, read back from the X server. In each mode the five block colours stay apart
// for the colour vision it is made for, the patterns tell them apart by their texture, thin
// lines and text stay readable, and the pages keep their colour indexes.
//
// Colour vision is simulated with the matrices of Machado, Oliveira and Fernandes, "A
// Physiologically-based Model for Simulation of Color Vision Deficiency", IEEE Transactions
// on Visualization and Computer Graphics 15(6), 2009, at severity 1.0 (dichromacy), applied
// to linear RGB; distances are CIE 1976 L*a*b* differences (D65).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdlinternal.h"
#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "desktop/settings.h"
#include "pngcheck.h"
#include "platform/window.h"
#include "support/desktop.h"
// Last, since Xlib's macros would spoil names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/xwindow.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix normalVision = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix protanopia = {{{0.152286, 1.052583, -0.204868},
                                {0.114503, 0.786281, 0.099216},
                                {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix deuteranopia = {{{0.367322, 0.860646, -0.227968},
                                  {0.280085, 0.672501, 0.047413},
                                  {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix tritanopia = {{{1.255528, -0.076749, -0.178779},
                                {-0.078411, 0.930809, 0.147602},
                                {0.004733, 0.691367, 0.303900}}};

struct Lab {
    double l, a, b;
};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// 0xRRGGBB as seen with that vision, in CIELAB.
Lab seen(uint32_t rgb, const Matrix& vision) {
    const double in[3] = {linear((rgb >> 16 & 0xFF) / 255.0), linear((rgb >> 8 & 0xFF) / 255.0),
                          linear((rgb & 0xFF) / 255.0)};
    double c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(vision[i][0] * in[0] + vision[i][1] * in[1] + vision[i][2] * in[2], 0.0, 1.0);
    const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double apart(uint32_t one, uint32_t other, const Matrix& vision) {
    const Lab p = seen(one, vision);
    const Lab q = seen(other, vision);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// The page the test shows: the blue ground with a wide area of each block colour, a white
// and a grey area beside them, and on a white band a one-pixel line and a word of text in
// each block colour.
constexpr int blockColours[5] = {4, 9, 2, 13, 14};  // red, light blue, green, light magenta, yellow
constexpr int ground = 1, grey = 7, white = 15;
struct Area {
    int x1, y1, x2, y2;
};
Area blockArea(int k) { return Area{20 + k * 120, 20, 119 + k * 120, 119}; }
constexpr Area whiteArea{20, 140, 119, 189};
constexpr Area greyArea{140, 140, 239, 189};
int lineRow(int k) { return 215 + k * 6; }
int textTop(int k) { return 250 + k * 16; }
constexpr int lineLeft = 300, lineRight = 600;

void drawTestPage() {
    fillBox(0, 0, screenWidth - 1, screenHeight - 1, ground);
    for (int k = 0; k < 5; ++k) {
        const Area a = blockArea(k);
        fillBox(a.x1, a.y1, a.x2, a.y2, blockColours[k]);
    }
    fillBox(whiteArea.x1, whiteArea.y1, whiteArea.x2, whiteArea.y2, white);
    fillBox(greyArea.x1, greyArea.y1, greyArea.x2, greyArea.y2, grey);
    fillBox(lineLeft - 10, 205, lineRight + 10, 345, white);
    for (int k = 0; k < 5; ++k) {
        fillBox(lineLeft, lineRow(k), lineRight, lineRow(k), blockColours[k]);
        drawTextAt("MUST GET 550", lineLeft, textTop(k), blockColours[k], white);
    }
}

// A matrix of simulated vision by name, for messages.
struct Vision {
    const char* name;
    const Matrix* matrix;
};
const Vision visions[] = {{"protanopia", &protanopia}, {"deuteranopia", &deuteranopia}, {"tritanopia", &tritanopia}};

class ColoursTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        display = new test::VirtualDisplay(1280, 1024);
        if (!display->ready()) return;
        setenv("DISPLAY", display->name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        xServer = XOpenDisplay(display->name.c_str());
    }
    static void TearDownTestSuite() {
        backend::closeGraphics();
        if (xServer) XCloseDisplay(xServer);
        xServer = nullptr;
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (!display->ready()) GTEST_FAIL() << display->why;
        ASSERT_NE(xServer, nullptr) << "cannot open " << display->name;
        folder_ = fs::temp_directory_path() / ("tiltblox-colours-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "config");
        fs::create_directories(folder_ / "pictures");
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_PICTURES_DIR", (folder_ / "pictures").c_str(), 1);
        desktop::loadSettings(desktop::SettingsOverride{});
        window::follow(window::Plan{});
        enterGraphicsMode();
        drawTestPage();
        backend::presentShownPage();
        window_ = gameWindow();
        ASSERT_NE(window_, 0u) << "no window on the display";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The game's window, as the X server lists it.
    Window gameWindow() {
        for (int tries = 0; tries < 500; ++tries) {
            backend::pumpEvents();
            const Window found = test::viewableWindowNamed(xServer, DefaultRootWindow(xServer), "TILTBLOX");
            if (found) return found;
            SDL_Delay(10);
        }
        return 0;
    }

    // The window's pixels as the X server shows them, once the game has drawn the page in the
    // mode asked for (the page's blue ground at its corner has the mode's colour).
    struct Shot {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;  // 0xRRGGBB
        uint32_t at(int px, int py) const { return pixels[static_cast<size_t>(py) * width + px]; }
        // The window pixel in the middle of page pixel (x, y) (the picture fills the window).
        uint32_t middleOf(int x, int y) const {
            return at((2 * x + 1) * width / (2 * screenWidth), (2 * y + 1) * height / (2 * screenHeight));
        }
        int column(int x) const { return (2 * x + 1) * width / (2 * screenWidth); }
        int row(int y) const { return (2 * y + 1) * height / (2 * screenHeight); }
    };
    Shot shoot(ColourMode mode) {
        const ShownColours shown = shownColours(mode, egaPalette);
        const uint32_t red = shown.colour[4] & 0xFFFFFF;
        const uint32_t redShade = shown.shade[4] & 0xFFFFFF;
        Shot shot;
        for (int tries = 0; tries < 200; ++tries) {
            backend::presentShownPage();
            backend::pumpEvents();
            XSync(xServer, False);
            XWindowAttributes attributes{};
            XGetWindowAttributes(xServer, window_, &attributes);
            XImage* image = XGetImage(xServer, window_, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (!image) continue;
            shot.width = attributes.width;
            shot.height = attributes.height;
            shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
            for (int py = 0; py < shot.height; ++py)
                for (int px = 0; px < shot.width; ++px)
                    shot.pixels[static_cast<size_t>(py) * shot.width + px] = XGetPixel(image, px, py) & 0xFFFFFF;
            XDestroyImage(image);
            const Area redArea = blockArea(0);
            const uint32_t middle = shot.middleOf((redArea.x1 + redArea.x2) / 2, (redArea.y1 + redArea.y2) / 2);
            if (shot.width == shot.height * 4 / 3 && (middle == red || middle == redShade)) return shot;
            SDL_Delay(10);
        }
        ADD_FAILURE() << "the window never showed the page in the colours asked for";
        return shot;
    }

    void useMode(ColourMode mode) {
        window::Plan plan;
        plan.colours = mode;
        window::follow(plan);
        backend::presentShownPage();
    }

    static test::VirtualDisplay* display;
    static Display* xServer;
    Window window_ = 0;
    fs::path folder_;
};

test::VirtualDisplay* ColoursTest::display = nullptr;
Display* ColoursTest::xServer = nullptr;

// In each vision mode the five block colours, as that vision sees them, are at least 30 apart
// from each other and 20 from the ground, the grid's grey and the empty cells' white; the
// game's own colours are not, for red-green vision (which is why the modes exist).
TEST_F(ColoursTest, EachVisionModeKeepsTheBlockColoursApart) {
    struct ModeCase {
        ColourMode mode;
        const Matrix* vision;
        const char* visionName;
        bool apart;
    };
    const ModeCase cases[] = {
        {ColourMode::deuteranopia, &deuteranopia, "deuteranopia", true},
        {ColourMode::protanopia, &protanopia, "protanopia", true},
        {ColourMode::tritanopia, &tritanopia, "tritanopia", true},
        {ColourMode::standard, &deuteranopia, "deuteranopia", false},
        {ColourMode::standard, &protanopia, "protanopia", false},
    };
    const std::vector<uint8_t> page(pagePixels(0), pagePixels(0) + pagePixelCount);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(colourModeName(c.mode)) + " seen with " + c.visionName);
        useMode(c.mode);
        const Shot shot = shoot(c.mode);
        ASSERT_GT(shot.width, 0);
        uint32_t block[5];
        for (int k = 0; k < 5; ++k) {
            const Area a = blockArea(k);
            block[k] = shot.middleOf((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
        }
        const uint32_t around[3] = {shot.middleOf(5, 5), shot.middleOf(60, 165), shot.middleOf(190, 165)};
        double closest = 1e9;
        std::string closestPair;
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j) {
                const double d = apart(block[i], block[j], *c.vision);
                if (d < closest) closest = d, closestPair = std::to_string(blockColours[i]) + " and " + std::to_string(blockColours[j]);
            }
        double closestAround = 1e9;
        for (int i = 0; i < 5; ++i)
            for (uint32_t other : around) closestAround = std::min(closestAround, apart(block[i], other, *c.vision));
        if (c.apart) {
            EXPECT_GE(closest, 30) << "colours " << closestPair;
            EXPECT_GE(closestAround, 20);
        } else {
            EXPECT_LT(closest, 30) << "the game's own colours should be hard for this vision";
        }
        // The ground, the grey and the white are the game's own in every mode.
        EXPECT_EQ(around[0], egaPalette[ground]);
        EXPECT_EQ(around[1], egaPalette[white]);
        EXPECT_EQ(around[2], egaPalette[grey]);
    }
    EXPECT_TRUE(std::equal(page.begin(), page.end(), pagePixels(0))) << "the page changed";
}

// The 4 x 4 texture of a sample of the window: each pixel lighter or darker than the
// sample's middle; the same texture shifted or with light and dark changed round counts as
// the same. Empty when the sample is of one colour.
std::string textureOf(const ColoursTest::Shot& shot, int left, int top, const Matrix& vision) {
    double lightness[8][8];
    double least = 1e9, most = -1e9;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            lightness[y][x] = seen(shot.at(left + x, top + y), vision).l;
            least = std::min(least, lightness[y][x]);
            most = std::max(most, lightness[y][x]);
        }
    if (most - least < 10) return "";
    const double middle = (least + most) / 2;
    std::string best;
    for (int oy = 0; oy < 4; ++oy)
        for (int ox = 0; ox < 4; ++ox)
            for (bool flip : {false, true}) {
                std::string mask;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) mask += ((lightness[oy + y][ox + x] > middle) != flip) ? '#' : '.';
                if (best.empty() || mask < best) best = mask;
            }
    return best;
}

// The patterns: every block colour's wide area carries a texture of its own that every kind
// of colour vision sees (yellow stays plain), in shades of its own colour; one-pixel lines
// and text on white keep every pixel well apart from the white.
TEST_F(ColoursTest, PatternsTellTheBlocksApartAndLeaveLinesAndTextReadable) {
    useMode(ColourMode::patterns);
    const Shot shot = shoot(ColourMode::patterns);
    ASSERT_GT(shot.width, 0);
    std::vector<Vision> all(std::begin(visions), std::end(visions));
    all.push_back(Vision{"normal vision", &normalVision});
    for (const Vision& v : all) {
        SCOPED_TRACE(v.name);
        std::string texture[5];
        for (int k = 0; k < 5; ++k) {
            const Area a = blockArea(k);
            texture[k] = textureOf(shot, shot.column((a.x1 + a.x2) / 2), shot.row((a.y1 + a.y2) / 2), *v.matrix);
            EXPECT_EQ(texture[k].empty(), blockColours[k] == 14) << "colour " << blockColours[k];
        }
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j)
                EXPECT_NE(texture[i], texture[j]) << "colours " << blockColours[i] << " and " << blockColours[j];
    }
    // In shades of its own colour: every pixel of an area is nearer the block's own colour
    // than any other block colour.
    for (int k = 0; k < 5; ++k) {
        const Area a = blockArea(k);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint32_t pixel = shot.at(shot.column((a.x1 + a.x2) / 2) + x, shot.row((a.y1 + a.y2) / 2) + y);
                for (int other = 0; other < 5; ++other) {
                    if (other == k) continue;
                    ASSERT_LT(apart(pixel, egaPalette[blockColours[k]], normalVision),
                              apart(pixel, egaPalette[blockColours[other]], normalVision))
                        << "colour " << blockColours[k] << " looks like " << blockColours[other];
                }
            }
    }
    // Lines and text: every pixel the page draws in a block colour shows well apart from white.
    const uint8_t* page = pagePixels(0);
    for (int k = 0; k < 5; ++k) {
        double faintest = 1e9;
        for (int y = lineRow(k); y < textTop(k) + 14 && y < screenHeight; ++y)
            for (int x = lineLeft; x <= lineRight; ++x)
                if (page[y * screenWidth + x] == blockColours[k] && (y == lineRow(k) || y >= textTop(k)))
                    faintest = std::min(faintest, apart(shot.middleOf(x, y), egaPalette[white], normalVision));
        EXPECT_GE(faintest, 20) << "colour " << blockColours[k] << " fades into the white";
    }
}

// F8 goes through the modes in turn, says which over the picture, and remembers the choice;
// the game never sees the key and the pages stay as they are.
TEST_F(ColoursTest, TheWindowKeyGoesThroughTheModes) {
    const std::vector<uint8_t> page(pagePixels(0), pagePixels(0) + pagePixelCount);
    const ColourMode order[] = {ColourMode::patterns, ColourMode::deuteranopia, ColourMode::protanopia,
                                ColourMode::tritanopia, ColourMode::standard};
    for (ColourMode expected : order) {
        SCOPED_TRACE(colourModeName(expected));
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_F8;
        event.key.keysym.sym = SDLK_F8;
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
        backend::pumpEvents();
        EXPECT_EQ(desktop::activeSettings().colours, expected);
        EXPECT_EQ(keyboardWaiting(), 0);
        std::vector<uint8_t> composed;
        EXPECT_NE(window::overlayCompose(pagePixels(0), composed, window::machineClock(), -1), pagePixels(0)) << "no notice over the picture";
        const Shot shot = shoot(expected);
        EXPECT_GT(shot.width, 0);
        std::vector<std::string> complaints;
        std::ifstream in(folder_ / "config" / "tiltblox" / "settings");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(desktop::parseSettings(text.str(), complaints).colours, expected) << text.str();
    }
    EXPECT_TRUE(std::equal(page.begin(), page.end(), pagePixels(0))) << "the page changed";
}

// F12 in a colour mode: the window's screenshot shows the mode's colours, as the player saw
// them, and the page's screenshot keeps the game's own colour indexes and palette.
TEST_F(ColoursTest, ScreenshotsShowWhatThePlayerSawAndThePageAsItIs) {
    for (ColourMode mode : {ColourMode::deuteranopia, ColourMode::patterns}) {
        SCOPED_TRACE(colourModeName(mode));
        for (const auto& entry : fs::directory_iterator(folder_ / "pictures")) fs::remove(entry.path());
        useMode(mode);
        const Shot shot = shoot(mode);
        ASSERT_GT(shot.width, 0);
        desktop::takeScreenshots();
        fs::path pageShot, windowShot;
        for (const auto& entry : fs::directory_iterator(folder_ / "pictures")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".png")
                (name.find("-window.png") != std::string::npos ? windowShot : pageShot) = entry.path();
        }
        ASSERT_FALSE(pageShot.empty());
        ASSERT_FALSE(windowShot.empty());
        testing::DecodedPng page;
        ASSERT_TRUE(testing::decodePng(pageShot.string(), page));
        EXPECT_EQ(page.pixels, std::string(reinterpret_cast<const char*>(pagePixels(0)), pagePixelCount));
        ASSERT_EQ(page.palette.size(), 48u);
        for (int c = 0; c < 16; ++c) {
            const uint32_t rgb = static_cast<uint32_t>(static_cast<uint8_t>(page.palette[c * 3])) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(page.palette[c * 3 + 1])) << 8 |
                                 static_cast<uint8_t>(page.palette[c * 3 + 2]);
            EXPECT_EQ(rgb, egaPalette[c]) << c;
        }
        testing::DecodedPng window;
        ASSERT_TRUE(testing::decodePng(windowShot.string(), window));
        ASSERT_EQ(window.width, shot.width);
        ASSERT_EQ(window.height, shot.height);
        // Pixel for pixel what the X server showed in the block colours' areas.
        for (int k = 0; k < 5; ++k) {
            const Area a = blockArea(k);
            for (int y = shot.row(a.y1 + 10); y < shot.row(a.y1 + 10) + 8; ++y)
                for (int x = shot.column(a.x1 + 10); x < shot.column(a.x1 + 10) + 8; ++x) {
                    const size_t at = (static_cast<size_t>(y) * window.width + x) * 3;
                    const uint32_t rgb = static_cast<uint32_t>(static_cast<uint8_t>(window.pixels[at])) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(window.pixels[at + 1])) << 8 |
                                         static_cast<uint8_t>(window.pixels[at + 2]);
                    ASSERT_EQ(rgb, shot.at(x, y)) << "colour " << blockColours[k] << " at " << x << "," << y;
                }
        }
    }
}

}  // namespace
}  // namespace tiltblox
