// webbackend.cpp - the game in a browser page: clock, waits that give the browser its turn, keys, files, the end.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/hostloop.h"
#include "platform/shared/padbuttons.h"
#include "platform/shared/pckeys.h"
#include "platform/shared/pitclock.h"
#include "platform/shared/playkeys.h"
#include "platform/web/webinternal.h"

namespace tiltblox::web {

namespace {

constexpr uint64_t msPit = backend::pitHz / 1000;
constexpr uint64_t pumpInterval = msPit;       // events are read at most once a millisecond
constexpr uint64_t longestSleep = 250 * msPit;  // waits wake now and then all the same

struct Machine {
    bool started = false;
    double startMs = 0;
    double startLocalMs = 0;
    uint64_t wantedSerial = ~0ull;
};
Machine machine;

// The keyboard repeats a held key in real time, also when the page runs its clock faster:
// its times are kept in counts of real time.
Typematic held;

uint64_t keyboardTime(uint64_t now) { return now / static_cast<uint64_t>(tb_clock_rate()); }

void start() {
    machine.started = true;
    machine.startMs = tb_now_ms();
    machine.startLocalMs = tb_local_ms();
    soundStart(0);
}

void readEvents(uint64_t now) {
    while (const int event = tb_next_event()) {
        const int kind = event & 0xFF;
        const PhysicalKey key = static_cast<PhysicalKey>((event >> 8) & 0xFF);
        if (kind == keyDown) {
            const int typed = (event >> 16) & 0xFF;
            const unsigned mods = static_cast<unsigned>(event >> 24) & 0xFF;
            // While the game plays a key may do what the player gave it; elsewhere it is itself.
            const int letter = typed >= 'a' && typed <= 'z' ? typed : (typed >= 'A' && typed <= 'Z' ? typed + 32 : 0);
            const int action =
                keysWanted().want == KeyWant::play ? playKeyAction(activePlayKeys(), key, letter, mods) : PlayKeys::itself;
            KeyPress press{0, 0};
            const bool gives = action == PlayKeys::itself ? translateTypedKey(key, typed, mods, press)
                                                          : playActionPress(action, press);
            if (gives) {
                typematicHold(held, key, press, keyboardTime(now));
                held.remapped = action >= 0;
            } else {
                typematicStop(held);
            }
        } else if (kind == keyUp) {
            typematicRelease(held, key);
        } else if (kind == focusLost) {
            typematicStop(held);
        }
    }
}

// The page's buttons follow what the game listens for.
void tellKeysWanted() {
    const KeyRequest& request = keysWanted();
    if (request.serial == machine.wantedSerial) return;
    machine.wantedSerial = request.serial;
    // The colours as hexadecimal digits, one for each answer.
    std::string colours;
    for (const int colour : request.colours) colours += "0123456789abcdef"[colour & 15];
    tb_keys_wanted(static_cast<int>(request.want), request.keys.c_str(), colours.c_str());
}

}  // namespace

}  // namespace tiltblox::web

// ---------------------------------------------------------------- what the waits serve

namespace tiltblox::host {

using namespace tiltblox::web;

uint64_t machineClock() { return backend::nowPit(); }
uint64_t gameClock() { return backend::nowPit(); }
int gameClockRate() { return 1; }

// Keys, the typematic, the sound queue and the next frame when one is due.
void serve(uint64_t now) {
    readEvents(now);
    typematicRepeat(held, keyboardTime(now));
    soundService(now);
    tellKeysWanted();
    videoPresentIfDue(backend::nowPit());
}

uint64_t nextThing(uint64_t now) {
    uint64_t next = now + longestSleep;
    if (held.active) next = std::min(next, held.nextRepeat * static_cast<uint64_t>(tb_clock_rate()));
    return next;
}

// Gives the browser its turn until `wake` (sooner when an event arrives). While the page is
// hidden its clock stands still: the wait sleeps a second at a time until it is shown.
void sleepUntil(uint64_t now, uint64_t wake) {
    if (tb_page_hidden()) {
        tb_sleep(1000);
        return;
    }
    if (wake <= now) return;
    const uint64_t counts = (wake - now) / static_cast<uint64_t>(tb_clock_rate());
    tb_sleep(static_cast<int>(std::max<uint64_t>(1, (counts + msPit - 1) / msPit)));
}

// A hidden page shows nothing.
bool frameWaiting(uint64_t& dueAt) { return !tb_page_hidden() && videoFrameWaiting(dueAt); }
void presentIfDue(uint64_t now) { videoPresentIfDue(now); }

// The clock stands still while the page is hidden: so does a game that polls.
void pollStarts() {
    if (tb_page_hidden() && keyboardWaiting() == 0) tb_sleep(1000);
}

// The interval is real time: a clock run faster for the page's tests must not turn every
// poll into a rest.
uint64_t pollInterval() { return pumpInterval * static_cast<uint64_t>(tb_clock_rate()); }
void restBriefly() { tb_sleep(1); }  // the browser gets its turn

}  // namespace tiltblox::host

namespace tiltblox::backend {

using namespace tiltblox::web;

bool displayAvailable() {
    if (!machine.started) start();
    return true;
}

void openGraphics() {
    if (!machine.started) start();
    videoOpen();
}

void closeGraphics() { videoClose(); }

// Like the page switch at the retrace: returns once the new picture is on screen, which
// takes at most one display frame. A hidden page shows nothing and does not wait.
void presentShownPage() { host::presentShownPage(); }

uint64_t nowPit() {
    if (!machine.started) start();
    const double elapsed = std::max(0.0, tb_now_ms() - machine.startMs);
    return pitCountsFromCounter(static_cast<uint64_t>(elapsed * 1000.0), 1000000);
}

uint64_t peekPit() { return nowPit(); }

void waitUntilPit(uint64_t target) { host::waitForGameClock(target); }
void waitForKeyEvent() { host::waitForKeyEvent(); }
void pumpEvents() { host::pumpEvents(); }

// The time of day of the computer; when the page runs its clock faster, the time of day
// runs along with it from the time the game started.
TimeOfDay localTime() {
    if (!machine.started) start();
    double ms = tb_local_ms();
    if (tb_clock_rate() != 1)
        ms = machine.startLocalMs + static_cast<double>(nowPit()) * 1000.0 / backend::pitHz;
    return timeOfDayAt(static_cast<uint64_t>(std::max(0.0, std::floor(ms / 10.0))));
}

bool keepFiles() {
    runWroteFiles();
    return tb_keep_files() != 0;
}

void textScreenClear() { tb_text_clear(); }

void textScreenPrint(int row, int column, const std::string& text) {
    tb_text_print(row, column, text.c_str());
}

// The page shows that the game is over and offers to start again; the program sleeps.
[[noreturn]] void exitProcess(int status) {
    runEnded();
    videoClose();
    tb_program_ended(status);
    for (;;) emscripten_sleep(3600 * 1000);
}

}  // namespace tiltblox::backend

// ---------------------------------------------------------------- called by the page

extern "C" {

// Whether a key press gives the game a key (the page then keeps the browser from acting on it).
EMSCRIPTEN_KEEPALIVE int tb_gives_key(int key, int typed, int mods) {
    tiltblox::KeyPress press{0, 0};
    return tiltblox::translateTypedKey(static_cast<tiltblox::PhysicalKey>(key), typed, static_cast<unsigned>(mods), press);
}

// Room for a text the page hands the program (UTF-8, ending in a zero byte).
EMSCRIPTEN_KEEPALIVE char* tb_text_room(int bytes) {
    static std::vector<char> room;
    room.assign(static_cast<size_t>(std::max(bytes, 1)), '\0');
    return room.data();
}

// The player's own keys for play, as lines of ACTION = KEYS (the desktop settings file's key
// lines); what could not be taken, one line each, empty when all was.
EMSCRIPTEN_KEEPALIVE const char* tb_set_play_keys(const char* text) {
    static std::string said;
    std::vector<std::string> complaints;
    tiltblox::setActivePlayKeys(tiltblox::playKeysFromText(text ? text : "", complaints));
    said.clear();
    for (const std::string& complaint : complaints) said += complaint + "\n";
    return said.c_str();
}

// The key a controller's button gives for what the game reads now: its place, and above it
// the upper-case letter it types; 0 for none.
EMSCRIPTEN_KEEPALIVE int tb_pad_key(int button) {
    if (button < 0 || button >= static_cast<int>(tiltblox::PadButton::count)) return 0;
    const tiltblox::KeyRequest& wanted = tiltblox::keysWanted();
    const tiltblox::PadKey given = tiltblox::padKey(static_cast<tiltblox::PadButton>(button), wanted.want, wanted.keys);
    return static_cast<int>(given.key) | static_cast<unsigned char>(given.letter) << 8;
}

EMSCRIPTEN_KEEPALIVE int tb_is_full_screen_toggle(int key, int mods) {
    return tiltblox::isFullScreenToggle(static_cast<tiltblox::PhysicalKey>(key), static_cast<unsigned>(mods));
}

}  // extern "C"
