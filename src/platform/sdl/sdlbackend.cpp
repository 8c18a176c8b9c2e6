// sdlbackend.cpp - the real machine over SDL2: clock, waits, keys, text screen and exit.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/shared/hostloop.h"
#include "platform/shared/pitclock.h"
#include "platform/shared/stillclock.h"
#include "platform/shared/playkeys.h"
#include "platform/window.h"

namespace tiltblox::sdl {

TextScreen textScreen{};

namespace {

constexpr uint64_t msPit = backend::pitHz / 1000;
constexpr uint64_t pumpInterval = msPit;          // window events are read at most once a millisecond
constexpr uint64_t longestSleep = 100 * msPit;    // a stop signal is noticed within this

struct Machine {
    bool started = false;
    uint64_t counterStart = 0;
    uint64_t counterFrequency = 1;
    StillClock game;  // the game's clock stands still while the help card is up
};
Machine machine;

Typematic held;  // machine time

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

void start() {
    machine.started = true;
    machine.counterFrequency = SDL_GetPerformanceFrequency();
    if (machine.counterFrequency == 0) machine.counterFrequency = 1;
    machine.counterStart = SDL_GetPerformanceCounter();
    // Ctrl+C and kill end the program through the same door as closing the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    os::onStopRequest(onStopSignal);
    soundOpen();
    controllersStart();
}

void shutDown() {
    soundClose();
    controllersClose();
    videoClose();
    SDL_Quit();
    std::fflush(stdout);
}

[[noreturn]] void endProgram(int status) {
    capture::ended(true, status);  // the window closed or a signal came: the game did not end itself
    shutDown();
    std::exit(status);
}

bool eventsFlow() { return videoReady() || controllersReady(); }

// The game stands still (the help card is up): its clock stops where it is, its sound and
// its keys too.
void standStill(bool still) {
    const uint64_t now = machinePit();
    if (still) {
        if (!standStillAt(machine.game, now)) return;
        typematicStop(held);
        soundHold(true);
    } else if (machine.game.still) {
        soundHold(false);
        goOnAt(machine.game, now);
    }
}

// Waits for any key or button, the window and the devices served meanwhile.
void waitForAnyPress() {
    for (;;) {
        if (stopSignal) endProgram(0);
        videoPresentIfDue(machinePit());
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        switch (event.type) {
        case SDL_QUIT:
            endProgram(0);
        case SDL_KEYDOWN:
            if (!event.key.repeat) return;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            controllersHandleEvent(event, machinePit(), true);
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            controllersHandleEvent(event, machinePit(), true);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) endProgram(0);
            videoHandleEvent(event);
            break;
        default:
            videoHandleEvent(event);
            break;
        }
    }
}

void handleKeyDown(const SDL_KeyboardEvent& event, uint64_t now) {
    if (event.repeat) return;  // repeats come from our own typematic
    const PhysicalKey key = physicalKey(event.keysym.scancode);
    const unsigned mods = keyMods(event.keysym.mod);
    if (window::shellKey(key, mods)) return;
    typematicPress(held, key, layoutLetter(event.keysym.sym), mods, now);
}

void handleEvent(const SDL_Event& event, uint64_t now) {
    switch (event.type) {
    case SDL_QUIT:
        endProgram(0);
    case SDL_KEYDOWN:
        handleKeyDown(event.key, now);
        break;
    case SDL_KEYUP:
        typematicRelease(held, physicalKey(event.key.keysym.scancode));
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) endProgram(0);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) typematicStop(held);
        videoHandleEvent(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        controllersHandleEvent(event, now, false);
        break;
    default:
        videoHandleEvent(event);
        break;
    }
}

}  // namespace

uint64_t machinePit() {
    if (!machine.started) start();
    return pitCountsFromCounter(SDL_GetPerformanceCounter() - machine.counterStart, machine.counterFrequency);
}

void holdKey(uint32_t holder, const KeyPress& key, uint64_t now) {
    typematicHold(held, static_cast<PhysicalKey>(holder), key, now);
}

void releaseKey(uint32_t holder) { typematicRelease(held, static_cast<PhysicalKey>(holder)); }

bool keyHeldBy(uint32_t holder) { return held.active && held.key == static_cast<PhysicalKey>(holder); }

void pressOnce(const KeyPress& key) {
    typematicStop(held);
    keyboardPush(key.character, key.scan);
}

}  // namespace tiltblox::sdl

// ---------------------------------------------------------------- what the waits serve

namespace tiltblox::host {

using namespace tiltblox::sdl;

uint64_t machineClock() { return machinePit(); }
uint64_t gameClock() { return backend::nowPit(); }
int gameClockRate() { return machine.game.speed; }

// Window and controller events and keys, the typematic, the silent sound clock, and the
// next frame when one is due.
void serve(uint64_t now) {
    if (stopSignal) endProgram(0);
    if (eventsFlow()) {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event, now);
    }
    now = machinePit();
    controllersService(now);
    typematicRepeat(held, now);
    soundFollowClock(backend::nowPit());
    videoPresentIfDue(machinePit());
}

uint64_t nextThing(uint64_t now) {
    uint64_t next = now + longestSleep;
    if (held.active) next = std::min(next, held.nextRepeat);
    next = std::min(next, controllersNextWake());
    return std::min(next, window::overlayNextChange(now));
}

// Until `wake` or until a window event arrives.
void sleepUntil(uint64_t now, uint64_t wake) {
    if (wake <= now) return;
    const uint64_t counts = wake - now;
    const uint64_t ms = counts / msPit;
    if (ms >= 1 && (videoWindowOpen() || controllerCount() > 0)) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        return;
    }
    const uint64_t ns = counts * 1000000000ull / backend::pitHz;
    timespec pause{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    nanosleep(&pause, nullptr);
}

bool frameWaiting(uint64_t& dueAt) { return videoFrameWaiting(dueAt); }
void presentIfDue(uint64_t now) { videoPresentIfDue(now); }

void pollStarts() {
    if (stopSignal) endProgram(0);
}

uint64_t pollInterval() { return pumpInterval; }
void restBriefly() { SDL_Delay(1); }

}  // namespace tiltblox::host

namespace tiltblox::window {

using namespace tiltblox::sdl;

void follow(const Plan& plan) {
    videoFollowPlan(plan);
    setActivePlayKeys(plan.keys);
    soundSetVolume(plan.volume);
}

void toggleFullScreen() {
    typematicStop(held);
    videoToggleFullScreen();
}

void standStill(bool still) { sdl::standStill(still); }

void runClockFaster(int factor) {
    runFasterAt(machine.game, machinePit(), factor);
    soundRace(factor > 1);
}

void restartClock() {
    startAgainAt(machine.game, machinePit());
    soundRestart();
}
void waitForAnyPress() { sdl::waitForAnyPress(); }
uint64_t machineClock() { return machinePit(); }

bool captureWindow(std::vector<uint32_t>& pixels, int& width, int& height, bool overlaid) {
    return videoCaptureWindow(pixels, width, height, overlaid);
}

const uint8_t* shownPicture() { return videoShownPicture(); }

}  // namespace tiltblox::window

namespace tiltblox::backend {

using namespace tiltblox::sdl;

bool displayAvailable() {
    if (!machine.started) start();
    return videoCanOpenWindow();
}

void openGraphics() {
    if (!machine.started) start();
    videoOpen(true);
}

void closeGraphics() { videoClose(); }

// Like the page switch at the retrace: returns once the new picture is on screen, which
// takes at most one display frame.
void presentShownPage() { host::presentShownPage(); }

uint64_t nowPit() { return gameTimeAt(machine.game, machinePit()); }

uint64_t peekPit() { return nowPit(); }

void waitUntilPit(uint64_t target) { host::waitForGameClock(target); }
void waitForKeyEvent() { host::waitForKeyEvent(); }
void pumpEvents() { host::pumpEvents(); }

bool keepFiles() { return true; }

// The time of day as the game sees it: behind the real one by the time its clock stood still.
TimeOfDay localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t behind = gameTimeBehind(machine.game, machinePit());
    const int64_t behindNs = static_cast<int64_t>(behind * 1000000000ull / pitHz);
    const int64_t ns = static_cast<int64_t>(now.tv_sec) * 1000000000ll + now.tv_nsec - behindNs;
    const os::LocalTime local = os::localTimeAt(ns / 1000000000ll);
    return TimeOfDay{local.hour, local.minute, local.second, static_cast<int>(ns % 1000000000ll / 10000000)};
}

void textScreenClear() {
    if (!machine.started) start();
    std::memset(textScreen.pixels, 0, sizeof textScreen.pixels);
    ++textScreen.generation;
    videoPresentIfDue(machinePit());
}

// There is no text mode on a desktop: the text goes to the terminal, and where a display
// is at hand into a window showing the 80 by 25 screen, light grey on black.
void textScreenPrint(int row, int column, const std::string& text) {
    if (!machine.started) start();
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    int r = std::clamp(row, 1, 25) - 1;
    int c = std::clamp(column, 1, 80) - 1;
    for (unsigned char character : text) {
        if (c >= 80) {
            c = 0;
            ++r;
        }
        if (r >= 25) break;
        drawGlyphs(textScreen.pixels, std::string(1, static_cast<char>(character)), c * 8, r * 14, 7, 0);
        ++c;
    }
    ++textScreen.generation;
    if (!videoShowsGraphics() && videoCanOpenWindow()) videoOpen(false);
    videoPresentIfDue(machinePit());
}

[[noreturn]] void exitProcess(int status) { endProgram(status); }

}  // namespace tiltblox::backend
