// pckeys.cpp - the table from keys to the PC's characters and set-1 scan codes.
#include "platform/shared/pckeys.h"

namespace tiltblox {

namespace {

enum class KeyKind { typing, function, cursor, keypad };

struct KeyEntry {
    PhysicalKey key;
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

constexpr PhysicalKey offset(PhysicalKey first, int by) {
    return static_cast<PhysicalKey>(static_cast<int>(first) + by);
}
constexpr PhysicalKey digitKey(int digit) { return offset(PhysicalKey::digit1, digit == 0 ? 9 : digit - 1); }
constexpr PhysicalKey functionKey(int number) { return offset(PhysicalKey::f1, number - 1); }
constexpr PhysicalKey keypadKey(int digit) { return offset(PhysicalKey::keypad1, digit == 0 ? 9 : digit - 1); }

constexpr KeyEntry keyTable[] = {
    // The top row: digits with the US shifted characters.
    {digitKey(1), KeyKind::typing, 0x02, '1', '!', -1, 0, 0x78},
    {digitKey(2), KeyKind::typing, 0x03, '2', '@', 0, 0, 0x79},
    {digitKey(3), KeyKind::typing, 0x04, '3', '#', -1, 0, 0x7A},
    {digitKey(4), KeyKind::typing, 0x05, '4', '$', -1, 0, 0x7B},
    {digitKey(5), KeyKind::typing, 0x06, '5', '%', -1, 0, 0x7C},
    {digitKey(6), KeyKind::typing, 0x07, '6', '^', 0x1E, 0, 0x7D},
    {digitKey(7), KeyKind::typing, 0x08, '7', '&', -1, 0, 0x7E},
    {digitKey(8), KeyKind::typing, 0x09, '8', '*', -1, 0, 0x7F},
    {digitKey(9), KeyKind::typing, 0x0A, '9', '(', -1, 0, 0x80},
    {digitKey(0), KeyKind::typing, 0x0B, '0', ')', -1, 0, 0x81},
    {PhysicalKey::minus, KeyKind::typing, 0x0C, '-', '_', 0x1F, 0, 0x82},
    {PhysicalKey::equals, KeyKind::typing, 0x0D, '=', '+', -1, 0, 0x83},
    {PhysicalKey::backspace, KeyKind::typing, 0x0E, 8, 8, 127, 0, 0x0E},
    {PhysicalKey::tab, KeyKind::typing, 0x0F, 9, 0, -1, 0, 0},
    {PhysicalKey::leftBracket, KeyKind::typing, 0x1A, '[', '{', 0x1B, 0, 0x1A},
    {PhysicalKey::rightBracket, KeyKind::typing, 0x1B, ']', '}', 0x1D, 0, 0x1B},
    {PhysicalKey::enter, KeyKind::typing, 0x1C, 13, 13, 10, 0, 0x1C},
    {PhysicalKey::semicolon, KeyKind::typing, 0x27, ';', ':', -1, 0, 0x27},
    {PhysicalKey::apostrophe, KeyKind::typing, 0x28, '\'', '"', -1, 0, 0x28},
    {PhysicalKey::grave, KeyKind::typing, 0x29, '`', '~', -1, 0, 0x29},
    {PhysicalKey::backslash, KeyKind::typing, 0x2B, '\\', '|', 0x1C, 0, 0x2B},
    {PhysicalKey::nonUsHash, KeyKind::typing, 0x2B, '\\', '|', 0x1C, 0, 0x2B},
    {PhysicalKey::comma, KeyKind::typing, 0x33, ',', '<', -1, 0, 0x33},
    {PhysicalKey::period, KeyKind::typing, 0x34, '.', '>', -1, 0, 0x34},
    {PhysicalKey::slash, KeyKind::typing, 0x35, '/', '?', -1, 0, 0x35},
    {PhysicalKey::space, KeyKind::typing, 0x39, ' ', ' ', ' ', 0, 0},
    {PhysicalKey::escape, KeyKind::typing, 0x01, 27, 27, 27, 0, 0x01},
    {PhysicalKey::nonUsBackslash, KeyKind::typing, 0x56, '\\', '|', -1, 0, 0},

    // Function keys: shifted, with Ctrl and with Alt each have their own scan codes.
    {functionKey(1), KeyKind::function, 0x3B, 0, 0x54, 0, 0x5E, 0x68},
    {functionKey(2), KeyKind::function, 0x3C, 0, 0x55, 0, 0x5F, 0x69},
    {functionKey(3), KeyKind::function, 0x3D, 0, 0x56, 0, 0x60, 0x6A},
    {functionKey(4), KeyKind::function, 0x3E, 0, 0x57, 0, 0x61, 0x6B},
    {functionKey(5), KeyKind::function, 0x3F, 0, 0x58, 0, 0x62, 0x6C},
    {functionKey(6), KeyKind::function, 0x40, 0, 0x59, 0, 0x63, 0x6D},
    {functionKey(7), KeyKind::function, 0x41, 0, 0x5A, 0, 0x64, 0x6E},
    {functionKey(8), KeyKind::function, 0x42, 0, 0x5B, 0, 0x65, 0x6F},
    {functionKey(9), KeyKind::function, 0x43, 0, 0x5C, 0, 0x66, 0x70},
    {functionKey(10), KeyKind::function, 0x44, 0, 0x5D, 0, 0x67, 0x71},
    {functionKey(11), KeyKind::function, 0x85, 0, 0x87, 0, 0x89, 0x8B},
    {functionKey(12), KeyKind::function, 0x86, 0, 0x88, 0, 0x8A, 0x8C},

    // The grey cursor block: character 0 and the keypad's scan codes.
    {PhysicalKey::insert, KeyKind::cursor, 0x52, 0, 0, 0, 0x92, 0xA2},
    {PhysicalKey::home, KeyKind::cursor, 0x47, 0, 0, 0, 0x77, 0x97},
    {PhysicalKey::pageUp, KeyKind::cursor, 0x49, 0, 0, 0, 0x84, 0x99},
    {PhysicalKey::deleteKey, KeyKind::cursor, 0x53, 0, 0, 0, 0x93, 0xA3},
    {PhysicalKey::end, KeyKind::cursor, 0x4F, 0, 0, 0, 0x75, 0x9F},
    {PhysicalKey::pageDown, KeyKind::cursor, 0x51, 0, 0, 0, 0x76, 0xA1},
    {PhysicalKey::right, KeyKind::cursor, 0x4D, 0, 0, 0, 0x74, 0x9D},
    {PhysicalKey::left, KeyKind::cursor, 0x4B, 0, 0, 0, 0x73, 0x9B},
    {PhysicalKey::down, KeyKind::cursor, 0x50, 0, 0, 0, 0x91, 0xA0},
    {PhysicalKey::up, KeyKind::cursor, 0x48, 0, 0, 0, 0x8D, 0x98},

    // The numeric keypad: digits with Num Lock (Shift turns it round), else cursor keys.
    {keypadKey(7), KeyKind::keypad, 0x47, '7', 0, 0, 0x77, 0},
    {keypadKey(8), KeyKind::keypad, 0x48, '8', 0, 0, 0x8D, 0},
    {keypadKey(9), KeyKind::keypad, 0x49, '9', 0, 0, 0x84, 0},
    {keypadKey(4), KeyKind::keypad, 0x4B, '4', 0, 0, 0x73, 0},
    {keypadKey(5), KeyKind::keypad, 0x4C, '5', 0, 0, 0x8F, 0},
    {keypadKey(6), KeyKind::keypad, 0x4D, '6', 0, 0, 0x74, 0},
    {keypadKey(1), KeyKind::keypad, 0x4F, '1', 0, 0, 0x75, 0},
    {keypadKey(2), KeyKind::keypad, 0x50, '2', 0, 0, 0x91, 0},
    {keypadKey(3), KeyKind::keypad, 0x51, '3', 0, 0, 0x76, 0},
    {keypadKey(0), KeyKind::keypad, 0x52, '0', 0, 0, 0x92, 0},
    {PhysicalKey::keypadPeriod, KeyKind::keypad, 0x53, '.', 0, 0, 0x93, 0},
    // The keypad's operators type their character whatever Num Lock says.
    {PhysicalKey::keypadDivide, KeyKind::typing, 0x35, '/', '/', -1, 0, 0},
    {PhysicalKey::keypadMultiply, KeyKind::typing, 0x37, '*', '*', -1, 0, 0},
    {PhysicalKey::keypadMinus, KeyKind::typing, 0x4A, '-', '-', -1, 0, 0},
    {PhysicalKey::keypadPlus, KeyKind::typing, 0x4E, '+', '+', -1, 0, 0},
    {PhysicalKey::keypadEnter, KeyKind::typing, 0x1C, 13, 13, 10, 0, 0},
};

const KeyEntry* findKey(PhysicalKey key) {
    for (const KeyEntry& entry : keyTable)
        if (entry.key == key) return &entry;
    return nullptr;
}

bool isLetterKey(PhysicalKey key) {
    return static_cast<int>(key) >= static_cast<int>(PhysicalKey::a) &&
           static_cast<int>(key) <= static_cast<int>(PhysicalKey::z);
}

// The set-1 scan code of a key that types a letter: its own place when it is a letter key,
// otherwise the place of whatever US key sits where it is.
int letterKeyScan(PhysicalKey key) {
    if (isLetterKey(key)) return letterScans[static_cast<int>(key) - static_cast<int>(PhysicalKey::a)];
    const KeyEntry* entry = findKey(key);
    return entry ? entry->scan : 0;
}

bool letterPress(PhysicalKey key, int letter, unsigned mods, KeyPress& press) {
    int scan = letterKeyScan(key);
    if (scan == 0) return false;
    if (mods & keyMod::alt) {
        press = {0, scan};
    } else if (mods & keyMod::ctrl) {
        press = {letter - 'a' + 1, scan};
    } else {
        bool upper = ((mods & keyMod::shift) != 0) != ((mods & keyMod::capsLock) != 0);
        press = {upper ? letter - 'a' + 'A' : letter, scan};
    }
    return true;
}

}  // namespace

bool translatePcKey(PhysicalKey key, int letter, unsigned mods, KeyPress& press) {
    if (mods & keyMod::gui) return false;  // the desktop's shortcuts
    if (letter >= 'a' && letter <= 'z') return letterPress(key, letter, mods, press);
    if (isLetterKey(key)) return letterPress(key, 'a' + (static_cast<int>(key) - static_cast<int>(PhysicalKey::a)), mods, press);

    const KeyEntry* entry = findKey(key);
    if (!entry) return false;
    const bool shift = (mods & keyMod::shift) != 0;
    const bool ctrl = (mods & keyMod::ctrl) != 0;
    const bool alt = (mods & keyMod::alt) != 0;

    switch (entry->kind) {
    case KeyKind::typing:
        if (alt) {
            if (entry->altScan == 0) return false;
            press = {0, entry->altScan};
        } else if (ctrl) {
            if (entry->ctrl < 0) return false;
            press = {entry->ctrl, entry->scan};
        } else if (shift) {
            // Shift+Tab is the back tab: no character.
            press = {entry->shifted, entry->scan};
        } else {
            press = {entry->normal, entry->scan};
        }
        return true;
    case KeyKind::function:
        press = {0, alt ? entry->altScan : ctrl ? entry->ctrlScan : shift ? entry->shifted : entry->scan};
        return true;
    case KeyKind::cursor:
        if (alt) press = {0, entry->altScan};
        else press = {0, ctrl ? entry->ctrlScan : entry->scan};
        return true;
    case KeyKind::keypad: {
        if (alt) return false;  // Alt with keypad digits builds a character code: not done here
        if (ctrl) {
            press = {0, entry->ctrlScan};
            return true;
        }
        const bool digits = ((mods & keyMod::numLock) != 0) != shift;
        press = digits ? KeyPress{entry->normal, entry->scan} : KeyPress{0, entry->scan};
        return true;
    }
    }
    return false;
}

bool translateTypedKey(PhysicalKey key, int typed, unsigned mods, KeyPress& press) {
    const int lower = typed >= 'A' && typed <= 'Z' ? typed - 'A' + 'a' : typed;
    const bool letter = lower >= 'a' && lower <= 'z';
    if ((mods & (keyMod::ctrl | keyMod::alt | keyMod::gui)) || typed <= ' ' || typed > '~')
        return translatePcKey(key, letter ? lower : 0, mods, press);
    if (letter) {
        // As translatePcKey has letters: the scan code of the key's own place.
        const int scan = letterKeyScan(key);
        press = {typed, scan != 0 ? scan : letterScans[lower - 'a']};
        return true;
    }
    for (const KeyEntry& entry : keyTable)
        if (entry.kind == KeyKind::typing && (entry.normal == typed || entry.shifted == typed)) {
            press = {typed, entry.scan};
            return true;
        }
    return false;
}

bool isFullScreenToggle(PhysicalKey key, unsigned mods) {
    return (mods & keyMod::alt) && !(mods & (keyMod::ctrl | keyMod::gui)) &&
           (key == PhysicalKey::enter || key == PhysicalKey::keypadEnter);
}

}  // namespace tiltblox
