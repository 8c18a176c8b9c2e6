// keymap.cpp - the table from SDL scan codes to the PC's characters and set-1 scan codes.
#include "platform/sdl/keymap.h"

namespace tiltblox::sdl {

namespace {

enum class KeyKind { typing, function, cursor, keypad };

struct KeyEntry {
    SDL_Scancode scancode;
    KeyKind kind;
    int scan;     // set-1 scan code
    int normal;   // character without modifiers (typing, keypad with Num Lock)
    int shifted;  // character with Shift (typing)
    int ctrl;     // character with Ctrl, -1 when the PC gives nothing (typing)
    int ctrlScan; // scan code with Ctrl (cursor, keypad; 0 = same as scan)
    int altScan;  // scan code with Alt (character 0); 0 when the PC gives nothing
};

// Letters a..z in alphabetical order: their set-1 scan codes.
constexpr int letterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

constexpr KeyEntry keyTable[] = {
    // The top row: digits with the US shifted characters.
    {SDL_SCANCODE_1, KeyKind::typing, 0x02, '1', '!', -1, 0, 0x78},
    {SDL_SCANCODE_2, KeyKind::typing, 0x03, '2', '@', 0, 0, 0x79},
    {SDL_SCANCODE_3, KeyKind::typing, 0x04, '3', '#', -1, 0, 0x7A},
    {SDL_SCANCODE_4, KeyKind::typing, 0x05, '4', '$', -1, 0, 0x7B},
    {SDL_SCANCODE_5, KeyKind::typing, 0x06, '5', '%', -1, 0, 0x7C},
    {SDL_SCANCODE_6, KeyKind::typing, 0x07, '6', '^', 0x1E, 0, 0x7D},
    {SDL_SCANCODE_7, KeyKind::typing, 0x08, '7', '&', -1, 0, 0x7E},
    {SDL_SCANCODE_8, KeyKind::typing, 0x09, '8', '*', -1, 0, 0x7F},
    {SDL_SCANCODE_9, KeyKind::typing, 0x0A, '9', '(', -1, 0, 0x80},
    {SDL_SCANCODE_0, KeyKind::typing, 0x0B, '0', ')', -1, 0, 0x81},
    {SDL_SCANCODE_MINUS, KeyKind::typing, 0x0C, '-', '_', 0x1F, 0, 0x82},
    {SDL_SCANCODE_EQUALS, KeyKind::typing, 0x0D, '=', '+', -1, 0, 0x83},
    {SDL_SCANCODE_BACKSPACE, KeyKind::typing, 0x0E, 8, 8, 127, 0, 0x0E},
    {SDL_SCANCODE_TAB, KeyKind::typing, 0x0F, 9, 0, -1, 0, 0},
    {SDL_SCANCODE_LEFTBRACKET, KeyKind::typing, 0x1A, '[', '{', 0x1B, 0, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, KeyKind::typing, 0x1B, ']', '}', 0x1D, 0, 0x1B},
    {SDL_SCANCODE_RETURN, KeyKind::typing, 0x1C, 13, 13, 10, 0, 0x1C},
    {SDL_SCANCODE_SEMICOLON, KeyKind::typing, 0x27, ';', ':', -1, 0, 0x27},
    {SDL_SCANCODE_APOSTROPHE, KeyKind::typing, 0x28, '\'', '"', -1, 0, 0x28},
    {SDL_SCANCODE_GRAVE, KeyKind::typing, 0x29, '`', '~', -1, 0, 0x29},
    {SDL_SCANCODE_BACKSLASH, KeyKind::typing, 0x2B, '\\', '|', 0x1C, 0, 0x2B},
    {SDL_SCANCODE_NONUSHASH, KeyKind::typing, 0x2B, '\\', '|', 0x1C, 0, 0x2B},
    {SDL_SCANCODE_COMMA, KeyKind::typing, 0x33, ',', '<', -1, 0, 0x33},
    {SDL_SCANCODE_PERIOD, KeyKind::typing, 0x34, '.', '>', -1, 0, 0x34},
    {SDL_SCANCODE_SLASH, KeyKind::typing, 0x35, '/', '?', -1, 0, 0x35},
    {SDL_SCANCODE_SPACE, KeyKind::typing, 0x39, ' ', ' ', ' ', 0, 0},
    {SDL_SCANCODE_ESCAPE, KeyKind::typing, 0x01, 27, 27, 27, 0, 0x01},
    {SDL_SCANCODE_NONUSBACKSLASH, KeyKind::typing, 0x56, '\\', '|', -1, 0, 0},

    // Function keys: shifted, with Ctrl and with Alt each have their own scan codes.
    {SDL_SCANCODE_F1, KeyKind::function, 0x3B, 0, 0x54, 0, 0x5E, 0x68},
    {SDL_SCANCODE_F2, KeyKind::function, 0x3C, 0, 0x55, 0, 0x5F, 0x69},
    {SDL_SCANCODE_F3, KeyKind::function, 0x3D, 0, 0x56, 0, 0x60, 0x6A},
    {SDL_SCANCODE_F4, KeyKind::function, 0x3E, 0, 0x57, 0, 0x61, 0x6B},
    {SDL_SCANCODE_F5, KeyKind::function, 0x3F, 0, 0x58, 0, 0x62, 0x6C},
    {SDL_SCANCODE_F6, KeyKind::function, 0x40, 0, 0x59, 0, 0x63, 0x6D},
    {SDL_SCANCODE_F7, KeyKind::function, 0x41, 0, 0x5A, 0, 0x64, 0x6E},
    {SDL_SCANCODE_F8, KeyKind::function, 0x42, 0, 0x5B, 0, 0x65, 0x6F},
    {SDL_SCANCODE_F9, KeyKind::function, 0x43, 0, 0x5C, 0, 0x66, 0x70},
    {SDL_SCANCODE_F10, KeyKind::function, 0x44, 0, 0x5D, 0, 0x67, 0x71},
    {SDL_SCANCODE_F11, KeyKind::function, 0x85, 0, 0x87, 0, 0x89, 0x8B},
    {SDL_SCANCODE_F12, KeyKind::function, 0x86, 0, 0x88, 0, 0x8A, 0x8C},

    // The grey cursor block: character 0 and the keypad's scan codes.
    {SDL_SCANCODE_INSERT, KeyKind::cursor, 0x52, 0, 0, 0, 0x92, 0xA2},
    {SDL_SCANCODE_HOME, KeyKind::cursor, 0x47, 0, 0, 0, 0x77, 0x97},
    {SDL_SCANCODE_PAGEUP, KeyKind::cursor, 0x49, 0, 0, 0, 0x84, 0x99},
    {SDL_SCANCODE_DELETE, KeyKind::cursor, 0x53, 0, 0, 0, 0x93, 0xA3},
    {SDL_SCANCODE_END, KeyKind::cursor, 0x4F, 0, 0, 0, 0x75, 0x9F},
    {SDL_SCANCODE_PAGEDOWN, KeyKind::cursor, 0x51, 0, 0, 0, 0x76, 0xA1},
    {SDL_SCANCODE_RIGHT, KeyKind::cursor, 0x4D, 0, 0, 0, 0x74, 0x9D},
    {SDL_SCANCODE_LEFT, KeyKind::cursor, 0x4B, 0, 0, 0, 0x73, 0x9B},
    {SDL_SCANCODE_DOWN, KeyKind::cursor, 0x50, 0, 0, 0, 0x91, 0xA0},
    {SDL_SCANCODE_UP, KeyKind::cursor, 0x48, 0, 0, 0, 0x8D, 0x98},

    // The numeric keypad: digits with Num Lock (Shift turns it round), else cursor keys.
    {SDL_SCANCODE_KP_7, KeyKind::keypad, 0x47, '7', 0, 0, 0x77, 0},
    {SDL_SCANCODE_KP_8, KeyKind::keypad, 0x48, '8', 0, 0, 0x8D, 0},
    {SDL_SCANCODE_KP_9, KeyKind::keypad, 0x49, '9', 0, 0, 0x84, 0},
    {SDL_SCANCODE_KP_4, KeyKind::keypad, 0x4B, '4', 0, 0, 0x73, 0},
    {SDL_SCANCODE_KP_5, KeyKind::keypad, 0x4C, '5', 0, 0, 0x8F, 0},
    {SDL_SCANCODE_KP_6, KeyKind::keypad, 0x4D, '6', 0, 0, 0x74, 0},
    {SDL_SCANCODE_KP_1, KeyKind::keypad, 0x4F, '1', 0, 0, 0x75, 0},
    {SDL_SCANCODE_KP_2, KeyKind::keypad, 0x50, '2', 0, 0, 0x91, 0},
    {SDL_SCANCODE_KP_3, KeyKind::keypad, 0x51, '3', 0, 0, 0x76, 0},
    {SDL_SCANCODE_KP_0, KeyKind::keypad, 0x52, '0', 0, 0, 0x92, 0},
    {SDL_SCANCODE_KP_PERIOD, KeyKind::keypad, 0x53, '.', 0, 0, 0x93, 0},
    // The keypad's operators type their character whatever Num Lock says.
    {SDL_SCANCODE_KP_DIVIDE, KeyKind::typing, 0x35, '/', '/', -1, 0, 0},
    {SDL_SCANCODE_KP_MULTIPLY, KeyKind::typing, 0x37, '*', '*', -1, 0, 0},
    {SDL_SCANCODE_KP_MINUS, KeyKind::typing, 0x4A, '-', '-', -1, 0, 0},
    {SDL_SCANCODE_KP_PLUS, KeyKind::typing, 0x4E, '+', '+', -1, 0, 0},
    {SDL_SCANCODE_KP_ENTER, KeyKind::typing, 0x1C, 13, 13, 10, 0, 0},
};

const KeyEntry* findKey(SDL_Scancode scancode) {
    for (const KeyEntry& entry : keyTable)
        if (entry.scancode == scancode) return &entry;
    return nullptr;
}

// The set-1 scan code of a key that types a letter: its own place when it is a letter key,
// otherwise the place of whatever US key sits where it is.
int letterKeyScan(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return letterScans[scancode - SDL_SCANCODE_A];
    const KeyEntry* entry = findKey(scancode);
    return entry ? entry->scan : 0;
}

bool letterKey(SDL_Scancode scancode, int letter, Uint16 mods, KeyPress& key) {
    int scan = letterKeyScan(scancode);
    if (scan == 0) return false;
    if (mods & KMOD_ALT) {
        key = {0, scan};
    } else if (mods & KMOD_CTRL) {
        key = {letter - 'a' + 1, scan};
    } else {
        bool upper = ((mods & KMOD_SHIFT) != 0) != ((mods & KMOD_CAPS) != 0);
        key = {upper ? letter - 'a' + 'A' : letter, scan};
    }
    return true;
}

}  // namespace

bool translateKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mods, KeyPress& key) {
    if (mods & KMOD_GUI) return false;  // the desktop's shortcuts
    if (keycode >= 'a' && keycode <= 'z') return letterKey(scancode, keycode, mods, key);
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return letterKey(scancode, 'a' + (scancode - SDL_SCANCODE_A), mods, key);

    const KeyEntry* entry = findKey(scancode);
    if (!entry) return false;
    const bool shift = (mods & KMOD_SHIFT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const bool alt = (mods & KMOD_ALT) != 0;

    switch (entry->kind) {
    case KeyKind::typing:
        if (alt) {
            if (entry->altScan == 0) return false;
            key = {0, entry->altScan};
        } else if (ctrl) {
            if (entry->ctrl < 0) return false;
            key = {entry->ctrl, entry->scan};
        } else if (shift) {
            // Shift+Tab is the back tab: no character.
            key = {entry->shifted, entry->scan};
        } else {
            key = {entry->normal, entry->scan};
        }
        return true;
    case KeyKind::function:
        key = {0, alt ? entry->altScan : ctrl ? entry->ctrlScan : shift ? entry->shifted : entry->scan};
        return true;
    case KeyKind::cursor:
        if (alt) key = {0, entry->altScan};
        else key = {0, ctrl ? entry->ctrlScan : entry->scan};
        return true;
    case KeyKind::keypad: {
        if (alt) return false;  // Alt with keypad digits builds a character code: not done here
        if (ctrl) {
            key = {0, entry->ctrlScan};
            return true;
        }
        const bool digits = ((mods & KMOD_NUM) != 0) != shift;
        key = digits ? KeyPress{entry->normal, entry->scan} : KeyPress{0, entry->scan};
        return true;
    }
    }
    return false;
}

bool isFullScreenToggle(SDL_Scancode scancode, Uint16 mods) {
    return (mods & KMOD_ALT) && !(mods & (KMOD_CTRL | KMOD_GUI)) &&
           (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace tiltblox::sdl
