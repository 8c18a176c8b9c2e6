// keymap.cpp - SDL's scan codes, key codes and modifier bits turned into the PC key codes' terms.
#include "platform/sdl/keymap.h"

namespace tiltblox::sdl {

// physicalKey below casts one enumeration to the other, so their numbers must agree. These checks
// pin the ends of runs of keys and stop the build when one differs.
static_assert(SDL_SCANCODE_A == static_cast<int>(PhysicalKey::a) && SDL_SCANCODE_Z == static_cast<int>(PhysicalKey::z));
// In this numbering 0 comes after 9, so digit1 to digit0 is a run of ten with 0 at offset 9.
static_assert(SDL_SCANCODE_1 == static_cast<int>(PhysicalKey::digit1) &&
              SDL_SCANCODE_0 == static_cast<int>(PhysicalKey::digit0));
static_assert(SDL_SCANCODE_RETURN == static_cast<int>(PhysicalKey::enter) &&
              SDL_SCANCODE_CAPSLOCK == static_cast<int>(PhysicalKey::capsLock));
static_assert(SDL_SCANCODE_F1 == static_cast<int>(PhysicalKey::f1) && SDL_SCANCODE_F12 == static_cast<int>(PhysicalKey::f12));
static_assert(SDL_SCANCODE_PRINTSCREEN == static_cast<int>(PhysicalKey::printScreen) &&
              SDL_SCANCODE_UP == static_cast<int>(PhysicalKey::up));
static_assert(SDL_SCANCODE_NUMLOCKCLEAR == static_cast<int>(PhysicalKey::numLock) &&
              SDL_SCANCODE_KP_ENTER == static_cast<int>(PhysicalKey::keypadEnter));
static_assert(SDL_SCANCODE_KP_1 == static_cast<int>(PhysicalKey::keypad1) &&
              SDL_SCANCODE_KP_0 == static_cast<int>(PhysicalKey::keypad0) &&
              SDL_SCANCODE_NONUSBACKSLASH == static_cast<int>(PhysicalKey::nonUsBackslash));
static_assert(SDL_SCANCODE_LCTRL == static_cast<int>(PhysicalKey::leftCtrl) &&
              SDL_SCANCODE_RGUI == static_cast<int>(PhysicalKey::rightGui));

PhysicalKey physicalKey(SDL_Scancode scancode) { return static_cast<PhysicalKey>(scancode); }

// SDL's key codes for letters are the lower-case characters even with Shift held. Digits and
// accented letters fall outside the range and give 0.
int layoutLetter(SDL_Keycode keycode) { return keycode >= 'a' && keycode <= 'z' ? static_cast<int>(keycode) : 0; }

// The Shift, Ctrl, Alt and GUI masks each cover the left and the right key, so either one sets the
// bit. Caps Lock and Num Lock report whether the lock is on, not whether the key is down.
unsigned keyMods(Uint16 mods) {
    unsigned bits = 0;
    if (mods & KMOD_SHIFT) bits |= keyMod::shift;
    if (mods & KMOD_CTRL) bits |= keyMod::ctrl;
    if (mods & KMOD_ALT) bits |= keyMod::alt;
    if (mods & KMOD_GUI) bits |= keyMod::gui;
    if (mods & KMOD_CAPS) bits |= keyMod::capsLock;
    if (mods & KMOD_NUM) bits |= keyMod::numLock;
    return bits;
}

}  // namespace tiltblox::sdl
