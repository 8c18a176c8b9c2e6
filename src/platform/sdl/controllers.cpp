// controllers.cpp - game controllers as keys: hot-plugged, several at once, each button giving
// the key that answers what the game listens for at that moment.
//
// During play the d-pad or the left stick are the arrow keys (repeating like held keys; the
// stick is one direction at a time, the side it is pushed furthest to, and up or down never
// stop a held move), A is
// the space bar, Start is P and Back is Q. Where any key is asked for every button answers
// (Back with S, so that a game can be saved at the next-level prompt). Where one of a set of
// letters is asked for, each face button gives its answer to that question: A yes / load /
// green, B no / don't load / red, X erase / blue, Y yellow (and never yes), the right shoulder
// the fifth colour. At the initials entry up and down choose a character, shown over
// the picture, A types exactly that character and Start ends the entry.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/shared/padbuttons.h"
#include "platform/shared/pckeys.h"

namespace tiltblox::sdl {

namespace {

constexpr int stickPress = 16000;    // a stick pushed this far is a direction pressed,
constexpr int stickRelease = 8000;   // and let go again once back within this
constexpr int stickBand = 2;         // or once pushed across more than this many times as far

// The characters the controller offers at the initials entry, in the order up steps through.
constexpr char pickable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int pickableCount = static_cast<int>(sizeof pickable) - 1;

enum Direction { left, right, up, down, directionCount };

struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    Direction stick = directionCount;  // the direction the left stick presses, directionCount for none
};

struct Controllers {
    bool tried = false;
    bool ready = false;
    std::vector<Pad> pads;
    int picked = 0;  // index into pickable
    // The direction that repeats through the typematic, and what the game listened for
    // when it was pressed.
    uint32_t holder = 0;
    KeyWant holderMode = KeyWant::none;
    // Up or down held at the initials entry: the choice moves on like a held key repeats.
    int pickStep = 0;
    uint32_t pickHolder = 0;
    uint64_t nextPick = 0;
};
Controllers controllers;

// Each controller input holds the typematic under its own number, above the keyboard's keys.
uint32_t controllerHolder(SDL_JoystickID id, int input) {
    return 0x10000u + (static_cast<uint32_t>(id & 0xFFFF) << 6) + static_cast<uint32_t>(input);
}
constexpr int stickInput = 40;  // inputs 0..39 are buttons, then the stick's directions

// The PC codes of a key, as the keyboard gives them.
KeyPress pcKey(PhysicalKey key, int letter = 0, unsigned mods = 0) {
    KeyPress press{0, 0};
    translatePcKey(key, letter, mods, press);
    return press;
}

KeyPress letterPress(char upperCase) {
    const char letter = static_cast<char>(upperCase - 'A' + 'a');
    return pcKey(letterKey(letter), letter, keyMod::shift);
}

KeyPress characterPress(char character) {
    if (character >= 'A' && character <= 'Z') return letterPress(character);
    const int offset = character == '0' ? 9 : character - '1';
    return pcKey(static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::digit1) + offset));
}

KeyPress arrowPress(Direction direction) {
    switch (direction) {
    case left: return pcKey(PhysicalKey::left);
    case right: return pcKey(PhysicalKey::right);
    case up: return pcKey(PhysicalKey::up);
    default: return pcKey(PhysicalKey::down);
    }
}

KeyPress enterPress() { return pcKey(PhysicalKey::enter); }

void pickStep(int step) {
    controllers.picked = ((controllers.picked + step) % pickableCount + pickableCount) % pickableCount;
}

// Between key reads the game is busy in play or between screens: presses then mean what
// they mean in play, and wait in the buffer like typed keys.
KeyWant mode() {
    const KeyWant want = keysWanted().want;
    return want == KeyWant::none ? KeyWant::play : want;
}

// The controller's buttons in the shared layout, PadButton::count for those without a meaning.
PadButton padButton(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::a;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::b;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::x;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::rightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::start;
    default: return PadButton::count;
    }
}

void pressDirection(const Pad& pad, Direction direction, int input, uint64_t now) {
    const uint32_t holder = controllerHolder(pad.id, input);
    switch (mode()) {
    case KeyWant::play:
        holdKey(holder, arrowPress(direction), now);
        if (keyHeldBy(holder)) {  // up and down leave a held move repeating
            controllers.holder = holder;
            controllers.holderMode = KeyWant::play;
        }
        break;
    case KeyWant::anyKey:
        pressOnce(enterPress());
        break;
    case KeyWant::typing:
        if (direction == up || direction == down) {
            controllers.pickStep = direction == up ? 1 : -1;
            controllers.pickHolder = holder;
            controllers.nextPick = now + typematicDelay;
            pickStep(controllers.pickStep);
        }
        break;
    default:
        break;
    }
}

void release(uint32_t holder) {
    releaseKey(holder);
    if (controllers.pickStep != 0 && controllers.pickHolder == holder) controllers.pickStep = 0;
}

void pressButton(const Pad& pad, SDL_GameControllerButton button, uint64_t now) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pressDirection(pad, left, button, now); return;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pressDirection(pad, right, button, now); return;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: pressDirection(pad, up, button, now); return;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pressDirection(pad, down, button, now); return;
    default: break;
    }
    controllers.pickStep = 0;
    const KeyWant want = mode();
    switch (want) {
    case KeyWant::play:
    case KeyWant::anyKey:
    case KeyWant::oneOf:
        if (const PadKey given = padKey(padButton(button), want, keysWanted().keys); given.key != PhysicalKey::unknown)
            pressOnce(given.letter ? letterPress(given.letter) : pcKey(given.key));
        break;
    case KeyWant::typing:
        if (button == SDL_CONTROLLER_BUTTON_A) pressOnce(characterPress(pickable[controllers.picked]));
        if (button == SDL_CONTROLLER_BUTTON_START) pressOnce(enterPress());
        break;
    default:
        break;
    }
}

Pad* findPad(SDL_JoystickID id) {
    for (Pad& pad : controllers.pads)
        if (pad.id == id) return &pad;
    return nullptr;
}

void openPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (findPad(id)) {  // already open: the layer counts the second opening
        SDL_GameControllerClose(controller);
        return;
    }
    Pad pad;
    pad.id = id;
    pad.controller = controller;
    controllers.pads.push_back(pad);
}

void closePad(SDL_JoystickID id) {
    for (auto it = controllers.pads.begin(); it != controllers.pads.end(); ++it) {
        if (it->id != id) continue;
        for (int input = 0; input < stickInput + directionCount; ++input) release(controllerHolder(id, input));
        SDL_GameControllerClose(it->controller);
        controllers.pads.erase(it);
        return;
    }
}

// The left stick is one direction at a time: the side it is pushed furthest to, once past
// stickPress. It stays that direction until it comes back within stickRelease or is pushed
// across more than stickBand times as far (about 63 degrees off), so a thumb that slips off
// the horizontal keeps the catcher moving.
void followStick(Pad& pad, uint64_t now, bool quiet) {
    // Both axes as they are now: a stick moved on both at once is judged as a whole.
    const int x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    const int reach[directionCount] = {-x, x, -y, y};
    if (pad.stick != directionCount) {
        const int own = reach[pad.stick];
        const int across = pad.stick == left || pad.stick == right ? std::abs(y) : std::abs(x);
        if (own >= stickRelease && across <= stickBand * own) return;
        release(controllerHolder(pad.id, stickInput + pad.stick));
        pad.stick = directionCount;
    }
    int furthest = stickPress - 1;
    for (int direction = 0; direction < directionCount; ++direction) {
        if (reach[direction] <= furthest) continue;
        furthest = reach[direction];
        pad.stick = static_cast<Direction>(direction);
    }
    if (pad.stick != directionCount && !quiet) pressDirection(pad, pad.stick, stickInput + pad.stick, now);
}

}  // namespace

void controllersStart() {
    if (controllers.tried) return;
    controllers.tried = true;
    controllers.ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Controllers already plugged in announce themselves with device events like new ones.
}

bool controllersReady() { return controllers.ready; }

void controllersHandleEvent(const SDL_Event& event, uint64_t now, bool quiet) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        openPad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (Pad* pad = findPad(event.cbutton.which); pad && !quiet)
            pressButton(*pad, static_cast<SDL_GameControllerButton>(event.cbutton.button), now);
        break;
    case SDL_CONTROLLERBUTTONUP:
        release(controllerHolder(event.cbutton.which, event.cbutton.button));
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (Pad* pad = findPad(event.caxis.which)) {
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                followStick(*pad, now, quiet);
        }
        break;
    default:
        break;
    }
}

void controllersService(uint64_t now) {
    // A direction held from play stops repeating at a prompt, as the game no longer plays.
    if (keyHeldBy(controllers.holder) && mode() != controllers.holderMode) releaseKey(controllers.holder);
    if (controllers.pickStep != 0 && mode() != KeyWant::typing) controllers.pickStep = 0;
    if (controllers.pickStep == 0 || now < controllers.nextPick) return;
    for (int i = 0; i < pickableCount && now >= controllers.nextPick; ++i) {
        pickStep(controllers.pickStep);
        controllers.nextPick += typematicPeriod;
    }
    if (now >= controllers.nextPick) controllers.nextPick = now + typematicPeriod;
}

uint64_t controllersNextWake() { return controllers.pickStep != 0 ? controllers.nextPick : UINT64_MAX; }

int controllerCount() { return static_cast<int>(controllers.pads.size()); }

int controllerPickedCharacter() {
    if (controllers.pads.empty() || keysWanted().want != KeyWant::typing) return -1;
    return static_cast<unsigned char>(pickable[controllers.picked]);
}

void controllersClose() {
    for (Pad& pad : controllers.pads) SDL_GameControllerClose(pad.controller);
    controllers.pads.clear();
}

}  // namespace tiltblox::sdl
