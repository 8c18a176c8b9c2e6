// sdlbackend.cpp - the real machine over SDL2: clock, waits, keys, text screen and exit.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/keymap.h"
#include "platform/shared/pitclock.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/settings.h"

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
    uint64_t lastPump = 0;
    bool pumpedOnce = false;
};
Machine machine;

Typematic held;

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

void start() {
    machine.started = true;
    machine.counterFrequency = SDL_GetPerformanceFrequency();
    if (machine.counterFrequency == 0) machine.counterFrequency = 1;
    machine.counterStart = SDL_GetPerformanceCounter();
    // Ctrl+C and kill end the program through the same door as closing the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    soundOpen();
}

void shutDown() {
    writeChangedSettings();
    soundClose();
    videoClose();
    SDL_Quit();
    std::fflush(stdout);
}

[[noreturn]] void endProgram(int status) {
    shutDown();
    std::exit(status);
}

void handleKeyDown(const SDL_KeyboardEvent& event, uint64_t now) {
    if (event.repeat) return;  // repeats come from our own typematic
    const PhysicalKey key = physicalKey(event.keysym.scancode);
    const unsigned mods = keyMods(event.keysym.mod);
    if (isFullScreenToggle(key, mods)) {
        typematicStop(held);
        videoToggleFullScreen();
        return;
    }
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
    default:
        videoHandleEvent(event);
        break;
    }
}

// Everything that goes on while the game is not looking: window events and keys, the
// typematic, the silent sound clock, and the next frame when one is due.
void service(uint64_t now) {
    if (stopSignal) endProgram(0);
    machine.lastPump = now;
    machine.pumpedOnce = true;
    if (videoReady()) {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event, now);
    }
    typematicRepeat(held, now);
    soundFollowClock(now);
    videoPresentIfDue(backend::nowPit());
}

// When the next thing needs doing while waiting for `target`.
uint64_t nextWake(uint64_t now, uint64_t target) {
    uint64_t wake = std::min(target, now + longestSleep);
    if (held.active) wake = std::min(wake, std::max(now, held.nextRepeat));
    uint64_t frameDue = 0;
    if (videoFrameWaiting(frameDue)) wake = std::min(wake, std::max(now, frameDue));
    return wake;
}

// Sleeps until `wake` or until a window event arrives.
void sleepUntil(uint64_t now, uint64_t wake) {
    if (wake <= now) return;
    const uint64_t counts = wake - now;
    const uint64_t ms = counts / msPit;
    if (ms >= 1 && videoWindowOpen()) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        return;
    }
    const uint64_t ns = counts * 1000000000ull / backend::pitHz;
    timespec pause{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    nanosleep(&pause, nullptr);
}

void drawTextScreenCell(int row, int column, uint8_t character) {
    for (int r = 0; r < 14; ++r) {
        const uint8_t bits = font8x14[character][r];
        uint8_t* line = textScreen.pixels + static_cast<size_t>(row * 14 + r) * screenWidth + column * 8;
        for (int k = 0; k < 8; ++k) line[k] = (bits & (0x80 >> k)) ? 7 : 0;
    }
}

}  // namespace

}  // namespace tiltblox::sdl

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
void presentShownPage() {
    uint64_t dueAt = 0;
    if (!videoFrameWaiting(dueAt)) return;
    if (dueAt > nowPit()) waitUntilPit(dueAt);
    videoPresentIfDue(nowPit());
}

uint64_t nowPit() {
    if (!machine.started) start();
    return pitCountsFromCounter(SDL_GetPerformanceCounter() - machine.counterStart, machine.counterFrequency);
}

void waitUntilPit(uint64_t target) {
    for (;;) {
        service(nowPit());
        const uint64_t now = nowPit();
        if (now >= target) return;
        sleepUntil(now, nextWake(now, target));
    }
}

void waitForKeyEvent() {
    uint64_t now = nowPit();
    service(now);
    if (keyboardWaiting() > 0) return;
    now = nowPit();
    sleepUntil(now, nextWake(now, UINT64_MAX));
    service(nowPit());
}

void pumpEvents() {
    uint64_t now = nowPit();
    if (stopSignal) endProgram(0);
    if (machine.pumpedOnce && now - machine.lastPump < pumpInterval) {
        // Polled again at once (the catch polls without a pause): rest until the next
        // interval instead of spinning, unless a key is already waiting to be read.
        if (keyboardWaiting() > 0) return;
        SDL_Delay(1);
        now = nowPit();
    }
    service(now);
}

TimeOfDay localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

void textScreenClear() {
    if (!machine.started) start();
    std::memset(textScreen.pixels, 0, sizeof textScreen.pixels);
    ++textScreen.generation;
    videoPresentIfDue(nowPit());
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
        drawTextScreenCell(r, c, character);
        ++c;
    }
    ++textScreen.generation;
    if (!videoShowsGraphics() && videoCanOpenWindow()) videoOpen(false);
    videoPresentIfDue(nowPit());
}

[[noreturn]] void exitProcess(int status) { endProgram(status); }

}  // namespace tiltblox::backend
