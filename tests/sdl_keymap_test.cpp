// sdl_keymap_test.cpp - SDL key presses become the PC keyboard's characters and scan codes.
#include <gtest/gtest.h>

#include "platform/sdl/keymap.h"

namespace tiltblox {
namespace {

// Runs rows of SDL key presses through the PC keyboard translation and checks what comes out. A
// row's scancode, keycode and modifiers first pass through the SDL adapters physicalKey,
// layoutLetter and keyMods, so these are tested along with the shared translation. One test
// compares characters and scan codes, one expects the key to be refused, and one checks the
// full-screen switch by itself. The rows depend on nothing but their own values, so they can be
// added or reordered freely.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mods;
    // 0 where the key gives no character, as with arrows, function keys and Alt letters; only the
    // scan code tells such keys apart.
    int character;
    // Belongs to the physical key, not the letter: SDL_SCANCODE_Q with SDLK_a expects 'a' but
    // still 0x10, as in the other Q row.
    int scan;
};

bool translate(const KeyCase& c, KeyPress& key) {
    return translatePcKey(sdl::physicalKey(c.scancode), sdl::layoutLetter(c.keycode), sdl::keyMods(c.mods), key);
}

// No keycode is passed, so the switch depends on the key's position and the modifiers, not on the
// keyboard layout.
bool fullScreenToggle(SDL_Scancode scancode, Uint16 mods) {
    return isFullScreenToggle(sdl::physicalKey(scancode), sdl::keyMods(mods));
}

TEST(SdlKeymapTest, KeysGiveThePcCodes) {
    // Shift and caps lock cancel out on letters, while caps lock leaves digits alone. Shift also
    // reverses num lock on the keypad: 4 with both gives no character, 6 with shift alone gives
    // '6'. Ctrl+C gives 3, the letter's place in the alphabet.
    const KeyCase cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'a', 0x1E},
        {"shifted letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 'A', 0x1E},
        {"letter with caps lock", SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS, 'Q', 0x10},
        {"shift undoes caps lock", SDL_SCANCODE_P, SDLK_p, KMOD_CAPS | KMOD_RSHIFT, 'p', 0x19},
        {"ctrl letter", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 3, 0x2E},
        {"alt letter", SDL_SCANCODE_Z, SDLK_z, KMOD_LALT, 0, 0x2C},
        {"another layout's letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'a', 0x10},
        {"digit", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, '1', 0x02},
        {"caps lock leaves digits", SDL_SCANCODE_0, SDLK_0, KMOD_CAPS, '0', 0x0B},
        {"shifted 1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, '!', 0x02},
        {"shifted 2", SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, '@', 0x03},
        {"shifted 0", SDL_SCANCODE_0, SDLK_0, KMOD_RSHIFT, ')', 0x0B},
        {"shifted minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LSHIFT, '_', 0x0C},
        {"shifted slash", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, '?', 0x35},
        {"shifted apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LSHIFT, '"', 0x28},
        {"shifted semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LSHIFT, ':', 0x27},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ' ', 0x39},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13, 0x1C},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, 13, 0x1C},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27, 0x01},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8, 0x0E},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 0, 0x4B},
        {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NUM, 0, 0x4D},
        {"up arrow", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0, 0x48},
        {"down arrow", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LSHIFT, 0, 0x50},
        {"keypad 4 with num lock", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, '4', 0x4B},
        {"keypad 6 with num lock", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM, '6', 0x4D},
        {"keypad 5 with num lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, '5', 0x4C},
        {"keypad 4 without num lock", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, 0, 0x4B},
        {"keypad 6 without num lock", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, 0, 0x4D},
        {"keypad 5 without num lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, 0, 0x4C},
        {"shift turns num lock round", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT, 0, 0x4B},
        {"shifted keypad without num lock", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LSHIFT, '6', 0x4D},
        {"function key", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0, 0x3B},
        {"shifted function key", SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT, 0, 0x5D},
    };
    for (const KeyCase& c : cases) {
        // No row expects -1, so a translation that returns true without filling in a field fails
        // the comparisons below.
        KeyPress key{-1, -1};
        ASSERT_TRUE(translate(c, key)) << c.what;
        EXPECT_EQ(key.character, c.character) << c.what;
        EXPECT_EQ(key.scan, c.scan) << c.what;
    }
}

TEST(SdlKeymapTest, KeysThatPutNothingInTheBuffer) {
    // The two zeros only complete each row; this test checks the refusal and compares neither
    // field.
    const KeyCase cases[] = {
        {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0, 0},
        {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 0, 0},
        {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, 0, 0},
        {"desktop shortcut", SDL_SCANCODE_A, SDLK_a, KMOD_LGUI, 0, 0},
        {"unknown key", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, 0, 0},
    };
    for (const KeyCase& c : cases) {
        KeyPress key{-1, -1};
        EXPECT_FALSE(translate(c, key)) << c.what;
    }
}

TEST(SdlKeymapTest, AltEnterIsTheFullScreenSwitchOnly) {
    EXPECT_TRUE(fullScreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
    // Num lock does not get in the way of the switch, but Ctrl held with Alt, as in the last
    // check, does.
    EXPECT_TRUE(fullScreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM));
    EXPECT_FALSE(fullScreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
    EXPECT_FALSE(fullScreenToggle(SDL_SCANCODE_A, KMOD_LALT));
    EXPECT_FALSE(fullScreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL));
}

}  // namespace
}  // namespace tiltblox
