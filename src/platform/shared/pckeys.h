// pckeys.h - keys pressed turned into the PC keyboard's codes (character, set-1 scan code), and the typematic.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/platform.h"

namespace tiltblox {

// Keys by their place on the keyboard, numbered as the USB keyboard usages (which SDL's scan
// codes follow as well).
enum class PhysicalKey : int {
    unknown = 0,
    a = 0x04, z = 0x1D,  // the letters in alphabetical order between
    digit1 = 0x1E, digit0 = 0x27,  // 1..9 then 0
    enter = 0x28, escape, backspace, tab, space, minus, equals, leftBracket, rightBracket,
    backslash, nonUsHash, semicolon, apostrophe, grave, comma, period, slash, capsLock,
    f1 = 0x3A, f12 = 0x45,  // F1..F12 between
    printScreen, scrollLock, pause, insert, home, pageUp, deleteKey, end, pageDown,
    right, left, down, up,
    numLock = 0x53, keypadDivide, keypadMultiply, keypadMinus, keypadPlus, keypadEnter,
    keypad1 = 0x59, keypad0 = 0x62,  // keypad 1..9 then 0
    keypadPeriod = 0x63, nonUsBackslash,
    leftCtrl = 0xE0, leftShift, leftAlt, leftGui, rightCtrl, rightShift, rightAlt, rightGui,
};

constexpr PhysicalKey letterKey(char letter) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::a) + (letter - 'a'));
}

// The modifier keys held and the lock keys on, as bits.
namespace keyMod {
constexpr unsigned shift = 1, ctrl = 2, alt = 4, gui = 8, capsLock = 16, numLock = 32;
}

// The codes the PC keyboard buffer would hold for this press, as the BIOS gives them with a
// US layout (the enhanced keyboard's grey keys already with character 0). `letter` is the
// lower-case letter the player's layout puts on the key ('a'..'z', else 0): letters follow
// it, so another layout's letters land where that layout puts them; all other keys follow
// their place. False for keys that put nothing into the buffer (modifiers on their own, lock
// keys, combinations the PC does not know).
bool translatePcKey(PhysicalKey key, int letter, unsigned mods, KeyPress& press);

// The same for a key whose character the player's layout has already told (a browser's key
// events): a printable ASCII `typed` character enters as the US key that types it (with Shift
// where it needs Shift), whatever the key's place; Ctrl and Alt combinations, and keys that
// type nothing (typed 0), go by their place as translatePcKey has them.
bool translateTypedKey(PhysicalKey key, int typed, unsigned mods, KeyPress& press);

// Alt+Enter switches between full screen and a window; it never reaches the game.
bool isFullScreenToggle(PhysicalKey key, unsigned mods);

// The key held down repeats like the PC keyboard's typematic: the last key pressed repeats,
// after half a second 10.9 times a second, until it is released. Up or down pressed while left
// or right is held go in once and leave the held move repeating.
constexpr uint64_t typematicDelay = backend::pitHz / 2;
constexpr uint64_t typematicPeriod = backend::pitHz * 10 / 109;

struct Typematic {
    bool active = false;
    PhysicalKey key = PhysicalKey::unknown;  // what holds it (see typematicHold)
    KeyPress press{0, 0};
    bool remapped = false;  // the press is that of the action the player gave the key
    uint64_t nextRepeat = 0;
};

// A key went down at `now`: its codes go into the keyboard buffer and it starts to repeat.
// While the game plays, the codes are those the player's own keys give (playkeys.h).
// False when the key puts nothing into the buffer (then nothing repeats either).
bool typematicPress(Typematic& held, PhysicalKey key, int letter, unsigned mods, uint64_t now);
// Any other input that acts as a key held down (a controller's direction): `holder` is a
// number above the keyboard's keys that names it; its press goes in now and repeats.
void typematicHold(Typematic& held, PhysicalKey holder, KeyPress press, uint64_t now);
void typematicRelease(Typematic& held, PhysicalKey key);
void typematicStop(Typematic& held);  // focus lost: nothing repeats
// The repeats due by `now` into the keyboard buffer.
void typematicRepeat(Typematic& held, uint64_t now);

}  // namespace tiltblox
