// sdl_controller_test.cpp - game controllers on the real SDL back end, through SDL's virtual
// joystick: each screen's buttons, held directions, plugging in and out, the initials entry.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "padkit.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "desktop/overlay.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/window.h"

namespace tiltblox {
namespace {

using testing::lift;
using testing::PadStep;
using testing::press;
using testing::stick;
using testing::VirtualPad;

constexpr auto buttonA = SDL_CONTROLLER_BUTTON_A;
constexpr auto buttonB = SDL_CONTROLLER_BUTTON_B;
constexpr auto buttonX = SDL_CONTROLLER_BUTTON_X;
constexpr auto buttonY = SDL_CONTROLLER_BUTTON_Y;
constexpr auto buttonStart = SDL_CONTROLLER_BUTTON_START;
constexpr auto buttonBack = SDL_CONTROLLER_BUTTON_BACK;
constexpr auto shoulderRight = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
constexpr auto shoulderLeft = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
constexpr auto padLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
constexpr auto padRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
constexpr auto padUp = SDL_CONTROLLER_BUTTON_DPAD_UP;
constexpr auto padDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN;

class SdlControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No window has the keyboard focus on the dummy video driver.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }

    // Starts the back end (its controller layer with it) and lets it see the devices.
    static void startBackEnd() {
        tickCount();
        flushKeyboard();
    }

    // Plays the script while the game reads one key in the given way: play polls until a key
    // comes (a bounded number of times), the others wait as the game does.
    static KeyPress readWhilePlaying(VirtualPad& pad, const std::vector<PadStep>& steps) {
        pad.play(steps);
        for (int i = 0; i < 2000; ++i) {
            const KeyPress key = pollKey();
            if (key.character != 0 || key.scan != 0) return key;
        }
        return KeyPress{-1, -1};
    }

    // Reads one answer as the game does (it waits until a key comes), but never for long: when
    // no answer has come within a few seconds the watchdog types `rescue` on the keyboard,
    // which ends any of the game's waits, and the answer is reported as missing.
    static std::string answerWithin(const std::function<std::string()>& read, char rescue, bool& missing) {
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
        missing = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> held(lock);
            if (answered.wait_for(held, std::chrono::seconds(5), [&] { return done; })) return;
            missing = true;
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(rescue));
            event.key.keysym.sym = static_cast<SDL_Keycode>(rescue);
            SDL_PushEvent(&event);
            event.type = SDL_KEYUP;
            event.key.state = SDL_RELEASED;
            SDL_PushEvent(&event);
        });
        const std::string answer = read();
        {
            std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        answered.notify_one();
        watchdog.join();
        return answer;
    }
};

// What each screen makes of the buttons: the answer to the read, and nothing else left in the
// buffer. A button that gives nothing on a screen comes first in its script, so that a key it
// gave wrongly would be read (or left over) instead of the expected one.
struct ScreenCase {
    const char* what;
    enum Read { anyKey, oneOf } read;
    const char* set;  // oneOf: the set the game passes
    std::vector<PadStep> steps;
    std::string answer;
};

TEST_F(SdlControllerTest, ButtonsAnswerWhatEachPromptAsks) {
    VirtualPad pad;
    startBackEnd();
    const std::vector<ScreenCase> cases = {
        {"any key: A", ScreenCase::anyKey, "", {press(buttonA)}, "\r"},
        {"any key: Start", ScreenCase::anyKey, "", {press(buttonStart)}, "\r"},
        {"any key: the d-pad", ScreenCase::anyKey, "", {press(padLeft)}, "\r"},
        {"any key: Back saves", ScreenCase::anyKey, "", {press(buttonBack)}, "S"},
        {"yes/no: A is yes", ScreenCase::oneOf, "yYnN", {press(buttonX), lift(buttonX), press(buttonA)}, "Y"},
        {"yes/no: B is no", ScreenCase::oneOf, "YyNn", {press(shoulderRight), lift(shoulderRight), press(buttonB)}, "N"},
        {"quit: Y (yellow) is not yes", ScreenCase::oneOf, "YyNn", {press(buttonY), lift(buttonY), press(buttonB)}, "N"},
        {"another game: Y is not yes", ScreenCase::oneOf, "yYnN", {press(buttonY), lift(buttonY), press(buttonB)}, "N"},
        {"another game: Start, Back, X give nothing", ScreenCase::oneOf, "yYnN",
         {press(buttonStart), lift(buttonStart), press(buttonBack), lift(buttonBack), press(buttonX), lift(buttonX),
          press(buttonA)},
         "Y"},
        {"saved game: A loads", ScreenCase::oneOf, "LldDeE", {press(buttonY), lift(buttonY), press(buttonA)}, "L"},
        {"saved game: B does not", ScreenCase::oneOf, "LldDeE", {press(padRight), lift(padRight), press(buttonB)}, "D"},
        {"saved game: X erases", ScreenCase::oneOf, "LldDeE", {press(buttonStart), lift(buttonStart), press(buttonX)}, "E"},
        {"colour: X blue", ScreenCase::oneOf, "PpYygGBbRr", {press(buttonBack), lift(buttonBack), press(buttonX)}, "B"},
        {"colour: B red", ScreenCase::oneOf, "PpYygGBbRr", {press(buttonB)}, "R"},
        {"colour: A green", ScreenCase::oneOf, "PpYygGBbRr", {press(shoulderLeft), lift(shoulderLeft), press(buttonA)}, "G"},
        {"colour: Y yellow", ScreenCase::oneOf, "PpYygGBbRr", {press(buttonY)}, "Y"},
        {"colour: the right shoulder", ScreenCase::oneOf, "PpYygGBbRr", {press(shoulderRight)}, "P"},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        flushKeyboard();
        pad.play(c.steps);
        bool missing = false;
        const std::string answer = answerWithin(
            [&] { return c.read == ScreenCase::anyKey ? waitAnyKey() : waitKeyFromSet(c.set); },
            c.read == ScreenCase::anyKey ? 'z' : static_cast<char>(std::tolower(c.set[0])), missing);
        EXPECT_FALSE(missing) << "no answer within 5 s from the script's buttons";
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(pad.scriptDone());
        EXPECT_EQ(keyboardWaiting(), 0);
        // Every button up again, seen by the back end.
        for (const testing::RawButton& b : testing::rawButtons) pad.apply(lift(b.button));
        backend::pumpEvents();
    }
}

struct PlayCase {
    const char* what;
    std::vector<PadStep> steps;
    KeyPress key;
};

TEST_F(SdlControllerTest, ButtonsInPlayAreTheGamesKeys) {
    VirtualPad pad;
    startBackEnd();
    const std::vector<PlayCase> cases = {
        {"d-pad left", {press(padLeft)}, {0, scanLeft}},
        {"d-pad right", {press(padRight)}, {0, scanRight}},
        {"stick left", {stick(-30000)}, {0, scanLeft}},
        {"stick right", {stick(32767)}, {0, scanRight}},
        {"A is the space bar", {press(buttonB), lift(buttonB), press(buttonA)}, {' ', 0x39}},
        {"Start pauses", {press(buttonY), lift(buttonY), press(buttonStart)}, {'P', 0x19}},
        {"Back quits", {press(buttonX), lift(buttonX), press(buttonBack)}, {'Q', 0x10}},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        flushKeyboard();
        const KeyPress key = readWhilePlaying(pad, c.steps);
        EXPECT_EQ(key.character, c.key.character);
        EXPECT_EQ(key.scan, c.key.scan);
        for (const testing::RawButton& b : testing::rawButtons) pad.apply(lift(b.button));
        pad.apply(stick(0));
        backend::pumpEvents();
        flushKeyboard();
    }
}

// Held, a direction repeats like a held arrow key (after half a second, about 11 a second) and
// stops when let go; the stick does the same. Counted in the buffer, never timed.
TEST_F(SdlControllerTest, AHeldDirectionRepeatsUntilLetGo) {
    VirtualPad pad;
    startBackEnd();
    const std::vector<std::pair<PadStep, PadStep>> holds = {{press(padRight), lift(padRight)},
                                                            {stick(-20000), stick(-3000)}};
    for (const auto& [hold, letGo] : holds) {
        flushKeyboard();
        const KeyPress first = readWhilePlaying(pad, {hold});
        ASSERT_NE(first.scan, -1);
        waitTicks(14);  // at least 0.7 s: the delay and a few repeats
        const int repeats = keyboardWaiting();
        EXPECT_GE(repeats, 2);
        for (int i = 0; i < repeats; ++i) EXPECT_EQ(pollKey().scan, first.scan);
        pad.apply(letGo);
        backend::pumpEvents();
        flushKeyboard();
        waitTicks(14);
        EXPECT_EQ(keyboardWaiting(), 0);
    }
}

// The keys that come while playing, for at most three seconds or until `wanted` of `scan` came.
struct Moves {
    int wanted = 0;  // of the scan asked for
    int upDown = 0;  // up and down arrows
    int other = 0;   // anything else
};

Moves movesWhilePlaying(int scan, int wanted) {
    Moves moves;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (moves.wanted < wanted && std::chrono::steady_clock::now() < until) {
        const KeyPress key = pollKey();
        if (key.character == 0 && key.scan == 0) continue;
        if (key.character == 0 && key.scan == scan) ++moves.wanted;
        else if (key.character == 0 && (key.scan == 0x48 || key.scan == 0x50)) ++moves.upDown;
        else ++moves.other;
    }
    return moves;
}

void pushKeyEvent(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
}

// A move held on the stick, the d-pad or the keyboard goes on repeating when up or down come
// too: they move nothing in play, and a stick pushed a little off the horizontal is still
// left or right.
TEST_F(SdlControllerTest, UpAndDownNeverStopAHeldMove) {
    VirtualPad pad;
    startBackEnd();
    struct MoveCase {
        const char* what;
        std::vector<PadStep> hold;          // on the controller,
        std::vector<SDL_Scancode> holdKeys;  // or on the keyboard
        std::vector<PadStep> slip;
        std::vector<SDL_Scancode> slipKeys;
        int scan;
    };
    const std::vector<MoveCase> cases = {
        {"stick right, then 30 degrees down", {stick(30000)}, {}, {testing::stickY(17000)}, {}, scanRight},
        {"stick left, then 30 degrees up", {stick(-30000)}, {}, {testing::stickY(-17000)}, {}, scanLeft},
        {"stick right, wobbling down and up", {stick(30000)}, {},
         {testing::stickY(20000), testing::stickY(-24000), testing::stickY(9000)}, {}, scanRight},
        {"d-pad right, then down too", {press(padRight)}, {}, {press(padDown)}, {}, scanRight},
        {"d-pad left, then up, then down", {press(padLeft)}, {}, {press(padUp), lift(padUp), press(padDown)}, {},
         scanLeft},
        {"stick right, d-pad down", {stick(32000)}, {}, {press(padDown)}, {}, scanRight},
        {"keyboard right, then down too", {}, {SDL_SCANCODE_RIGHT}, {}, {SDL_SCANCODE_DOWN}, scanRight},
        {"keyboard left, then up too", {}, {SDL_SCANCODE_LEFT}, {}, {SDL_SCANCODE_UP}, scanLeft},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        flushKeyboard();
        if (!c.hold.empty()) pad.play(c.hold);
        for (SDL_Scancode key : c.holdKeys) pushKeyEvent(key, true);
        const Moves first = movesWhilePlaying(c.scan, 1);
        ASSERT_EQ(first.wanted, 1) << "the move never began";
        if (!c.slip.empty()) pad.play(c.slip);
        for (SDL_Scancode key : c.slipKeys) pushKeyEvent(key, true);
        for (int i = 0; i < 3000 && !pad.scriptDone(); ++i) pollKey();
        ASSERT_TRUE(pad.scriptDone()) << "the back end never took the controller's steps";
        // Repeats of the held move go on: four more within three seconds (about 0.9 s).
        const Moves after = movesWhilePlaying(c.scan, 4);
        EXPECT_EQ(after.wanted, 4) << "the move stopped once up or down came";
        EXPECT_LE(after.upDown, static_cast<int>(c.slip.size() + c.slipKeys.size())) << "up or down took the repeat";
        EXPECT_EQ(after.other, 0);

        for (const testing::RawButton& b : testing::rawButtons) pad.apply(lift(b.button));
        pad.apply(stick(0));
        pad.apply(testing::stickY(0));
        for (SDL_Scancode key : c.holdKeys) pushKeyEvent(key, false);
        for (SDL_Scancode key : c.slipKeys) pushKeyEvent(key, false);
        backend::pumpEvents();
        flushKeyboard();
    }
}

// From the middle, the stick gives the direction of the side it is pushed furthest to.
TEST_F(SdlControllerTest, TheStickCountsByItsLargerSide) {
    VirtualPad pad;
    startBackEnd();
    struct StickCase {
        int x, y;
        int scan;
    };
    const StickCase cases[] = {
        {30000, 0, scanRight},       {30000, 17000, scanRight}, {-25000, -20000, scanLeft},
        {-32768, 30000, scanLeft},   {17000, 30000, 0x50},      {-12000, -30000, 0x48},
        {20000, -26000, 0x48},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        flushKeyboard();
        pad.apply(testing::stickY(c.y));
        pad.apply(stick(c.x));
        KeyPress key{0, 0};
        for (int i = 0; i < 2000 && key.scan == 0; ++i) key = pollKey();
        EXPECT_EQ(key.scan, c.scan);
        EXPECT_EQ(keyboardWaiting(), 0) << "more than one direction";
        pad.apply(stick(0));
        pad.apply(testing::stickY(0));
        backend::pumpEvents();
        flushKeyboard();
    }
}

// A direction still held when play gives way to a prompt stops repeating there: the prompt is
// answered by the button pressed later, not by a repeat of the held direction.
TEST_F(SdlControllerTest, AHeldDirectionDoesNotRunOnIntoAPrompt) {
    VirtualPad pad;
    startBackEnd();
    ASSERT_EQ(readWhilePlaying(pad, {press(padLeft)}).scan, scanLeft);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));  // past the typematic delay
        pad.apply(press(buttonB));
    });
    bool missing = false;
    const std::string answer = answerWithin([] { return waitAnyKey(); }, 'z', missing);
    later.join();
    EXPECT_FALSE(missing) << "B pressed at the prompt gave no key within 5 s";
    EXPECT_EQ(answer, "\r");
}

// Controllers plugged in before the start and during the game work side by side; one pulled
// out leaves the other working, and one plugged in again works again.
TEST_F(SdlControllerTest, ControllersComeAndGoWhileTheGameRuns) {
    auto before = std::make_unique<VirtualPad>();
    startBackEnd();
    VirtualPad during;
    backend::pumpEvents();
    EXPECT_EQ(sdl::controllerCount(), 2);

    EXPECT_EQ(readWhilePlaying(*before, {press(buttonStart)}).character, 'P');
    EXPECT_EQ(readWhilePlaying(during, {press(buttonBack)}).character, 'Q');

    before.reset();
    backend::pumpEvents();
    EXPECT_EQ(sdl::controllerCount(), 1);
    EXPECT_EQ(readWhilePlaying(during, {lift(buttonBack), press(buttonA)}).character, ' ');

    VirtualPad again;
    backend::pumpEvents();
    EXPECT_EQ(sdl::controllerCount(), 2);
    EXPECT_EQ(readWhilePlaying(again, {press(padLeft)}).scan, scanLeft);
}

// The glyph of `character` in the given colours somewhere in the picture.
bool showsCharacter(const uint8_t* picture, int character, int foreground, int background) {
    for (int y = 0; y + 14 <= screenHeight; ++y)
        for (int x = 0; x + 8 <= screenWidth; ++x) {
            bool same = true;
            for (int r = 0; r < 14 && same; ++r)
                for (int k = 0; k < 8 && same; ++k) {
                    const int colour = (font8x14[character][r] & (0x80 >> k)) ? foreground : background;
                    same = picture[(y + r) * screenWidth + x + k] == colour;
                }
            if (same) return true;
        }
    return false;
}

// At the initials entry up and down choose the character, which the window shows over the
// picture (never on a page), and A types exactly that one; Start ends with Return.
TEST_F(SdlControllerTest, TheInitialsChoiceShownIsTheOneTyped) {
    VirtualPad pad;
    startBackEnd();
    const std::vector<uint8_t> pageBefore(pagePixels(0), pagePixels(0) + pagePixelCount);
    const uint64_t generation = pageGeneration(0);
    EXPECT_EQ(sdl::controllerPickedCharacter(), -1);  // not asked to type

    struct TypingCase {
        std::vector<PadStep> steps;
        int typed;
    };
    const std::vector<TypingCase> cases = {
        {{press(buttonA)}, 'A'},
        {{lift(buttonA), press(padUp), lift(padUp), press(padUp), lift(padUp), press(buttonA)}, 'C'},
        {{lift(buttonA), press(padDown), lift(padDown), press(padDown), lift(padDown), press(padDown), lift(padDown),
          press(padDown), lift(padDown), press(buttonA)},
         '8'},  // down from A wraps round to the digits
        {{lift(buttonA), press(buttonB), lift(buttonB), press(buttonStart)}, 13},
    };
    const auto typedKey = [] { return std::string(1, static_cast<char>(waitKey().character)); };
    for (const TypingCase& c : cases) {
        pad.play(c.steps);
        bool missing = false;
        const std::string key = answerWithin(typedKey, '-', missing);
        EXPECT_FALSE(missing) << "nothing typed within 5 s";
        EXPECT_EQ(static_cast<unsigned char>(key[0]), c.typed);
        EXPECT_TRUE(pad.scriptDone());
    }
    EXPECT_EQ(keyboardWaiting(), 0);


    // While the game waits for typing, the choice is over the window's picture after every
    // step, and what A then types is the choice shown last.
    int shown = -1;
    bool alwaysShown = true;
    pad.onEachEvent = [&] {
        shown = sdl::controllerPickedCharacter();
        std::vector<uint8_t> composed;
        const uint8_t* picture = window::overlayCompose(pagePixels(shownPage()), composed, window::machineClock(),
                                                           sdl::controllerPickedCharacter());
        alwaysShown = alwaysShown && shown > 0 && showsCharacter(picture, shown, 1, 14);
    };
    pad.play({lift(buttonStart), press(padUp), lift(padUp), press(padUp), lift(padUp), press(padUp), lift(padUp),
              press(buttonA)});
    bool missing = false;
    const std::string typedText = answerWithin(typedKey, '-', missing);
    const KeyPress typed{static_cast<unsigned char>(typedText[0]), 0};
    pad.onEachEvent = nullptr;
    EXPECT_FALSE(missing) << "nothing typed within 5 s";
    EXPECT_TRUE(alwaysShown);
    EXPECT_EQ(shown, 'B');  // from '8' up past '9' and 'A'
    EXPECT_EQ(typed.character, shown);

    // Outside the typing the choice is not shown; the page never held it.
    EXPECT_EQ(sdl::controllerPickedCharacter(), -1);
    EXPECT_EQ(pageGeneration(0), generation);
    EXPECT_EQ(std::vector<uint8_t>(pagePixels(0), pagePixels(0) + pagePixelCount), pageBefore);
}

}  // namespace
}  // namespace tiltblox
