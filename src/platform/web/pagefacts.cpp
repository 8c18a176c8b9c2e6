// pagefacts.cpp - writes facts.js, what the page shares with the program, from the program's
// own headers: the key places, the modifier bits, the event kinds, what the game listens for,
// the letters it acts on in play, the colour modes, the actions of the player's own keys and
// the palette. Built and run (under node) with the page.
#include <cstdio>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/colourmodes.h"
#include "platform/shared/pckeys.h"
#include "platform/shared/playkeys.h"
#include "platform/web/webinternal.h"
#include "play/playkeys.h"

namespace {

using tiltblox::PhysicalKey;

// One property of a written object. The name goes out unquoted, so it has to be usable as a
// JavaScript property name.
struct Named {
    const char* name;
    int value;
};

// Being constexpr, it lets the key table below be built at compile time from the program's own
// enumerators.
constexpr int place(PhysicalKey key) { return static_cast<int>(key); }

// The keys the page names itself; the letters, digits, F keys and keypad digits follow from
// their first and last.
constexpr Named keys[] = {
    {"a", place(PhysicalKey::a)}, {"z", place(PhysicalKey::z)},
    {"digit1", place(PhysicalKey::digit1)}, {"digit0", place(PhysicalKey::digit0)},
    {"enter", place(PhysicalKey::enter)}, {"escape", place(PhysicalKey::escape)},
    {"backspace", place(PhysicalKey::backspace)}, {"tab", place(PhysicalKey::tab)},
    {"space", place(PhysicalKey::space)}, {"minus", place(PhysicalKey::minus)},
    {"equals", place(PhysicalKey::equals)}, {"leftBracket", place(PhysicalKey::leftBracket)},
    {"rightBracket", place(PhysicalKey::rightBracket)}, {"backslash", place(PhysicalKey::backslash)},
    {"nonUsHash", place(PhysicalKey::nonUsHash)}, {"semicolon", place(PhysicalKey::semicolon)},
    {"apostrophe", place(PhysicalKey::apostrophe)}, {"grave", place(PhysicalKey::grave)},
    {"comma", place(PhysicalKey::comma)}, {"period", place(PhysicalKey::period)},
    {"slash", place(PhysicalKey::slash)}, {"capsLock", place(PhysicalKey::capsLock)},
    {"f1", place(PhysicalKey::f1)}, {"f12", place(PhysicalKey::f12)},
    {"printScreen", place(PhysicalKey::printScreen)}, {"scrollLock", place(PhysicalKey::scrollLock)},
    {"pause", place(PhysicalKey::pause)}, {"insert", place(PhysicalKey::insert)},
    {"home", place(PhysicalKey::home)}, {"pageUp", place(PhysicalKey::pageUp)},
    {"deleteKey", place(PhysicalKey::deleteKey)}, {"end", place(PhysicalKey::end)},
    {"pageDown", place(PhysicalKey::pageDown)}, {"right", place(PhysicalKey::right)},
    {"left", place(PhysicalKey::left)}, {"down", place(PhysicalKey::down)}, {"up", place(PhysicalKey::up)},
    {"numLock", place(PhysicalKey::numLock)}, {"keypadDivide", place(PhysicalKey::keypadDivide)},
    {"keypadMultiply", place(PhysicalKey::keypadMultiply)}, {"keypadMinus", place(PhysicalKey::keypadMinus)},
    {"keypadPlus", place(PhysicalKey::keypadPlus)}, {"keypadEnter", place(PhysicalKey::keypadEnter)},
    {"keypad1", place(PhysicalKey::keypad1)}, {"keypad0", place(PhysicalKey::keypad0)},
    {"keypadPeriod", place(PhysicalKey::keypadPeriod)}, {"nonUsBackslash", place(PhysicalKey::nonUsBackslash)},
    {"leftCtrl", place(PhysicalKey::leftCtrl)}, {"leftShift", place(PhysicalKey::leftShift)},
    {"leftAlt", place(PhysicalKey::leftAlt)}, {"leftGui", place(PhysicalKey::leftGui)},
    {"rightCtrl", place(PhysicalKey::rightCtrl)}, {"rightShift", place(PhysicalKey::rightShift)},
    {"rightAlt", place(PhysicalKey::rightAlt)}, {"rightGui", place(PhysicalKey::rightGui)},
};

// The numbers are taken from the program's constants, so a changed bit reaches the page once this
// program is built and run again, with no edit here.
constexpr Named mods[] = {
    {"shift", tiltblox::keyMod::shift}, {"ctrl", tiltblox::keyMod::ctrl}, {"alt", tiltblox::keyMod::alt},
    {"gui", tiltblox::keyMod::gui}, {"capsLock", tiltblox::keyMod::capsLock}, {"numLock", tiltblox::keyMod::numLock},
};

constexpr Named events[] = {
    {"keyDown", tiltblox::web::keyDown}, {"keyUp", tiltblox::web::keyUp}, {"focusLost", tiltblox::web::focusLost},
};

using tiltblox::KeyWant;
// Each text is paired with its enumerator by hand. A new KeyWant value stays unknown to the page
// until it gets a row here.
constexpr Named wants[] = {
    {"none", static_cast<int>(KeyWant::none)}, {"play", static_cast<int>(KeyWant::play)},
    {"anyKey", static_cast<int>(KeyWant::anyKey)}, {"oneOf", static_cast<int>(KeyWant::oneOf)},
    {"typing", static_cast<int>(KeyWant::typing)},
};

// Writes one table as a property of facts. N is deduced from the array itself, so a row added to a
// table is written without any count to update.
template <int N>
void object(const char* name, const Named (&entries)[N]) {
    std::printf("  %s: {", name);
    // The separator is empty for the first entry and a comma after that, giving " keyDown: ..."
    // and then ", keyUp: ...".
    for (int i = 0; i < N; ++i) std::printf("%s %s: %d", i ? "," : "", entries[i].name, entries[i].value);
    // The comma after the brace lets another property follow, so these calls can be reordered or
    // added to freely.
    std::printf(" },\n");
}

}  // namespace

// The script goes to standard output piece by piece, from the opening brace of facts to its
// closing one. Anything else printed there in between would become part of the script.
int main() {
    std::printf("// facts.js - written by pagefacts.cpp when the page is built: what the page shares with the\n"
                "// program. Keys by place are USB usages; want names the program's KeyWant numbers.\n"
                "var facts = {\n");
    object("key", keys);
    object("mod", mods);
    object("event", events);
    object("want", wants);
    using namespace tiltblox::playKeys;
    // The page gets the letters as one string, so their order counts: pause is at index 0, sound
    // at 1, scores at 2 and quit at 3. They are written without escaping, so a quote or backslash
    // among them would break the string.
    std::printf("  playLetters: '%c%c%c%c',\n", pause, sound, scores, quit);
    std::printf("  colourModes: [");
    // The loop casts each index to the enum, so a name's place in the array is its ColourMode
    // number. This relies on the modes being numbered from 0 without gaps. Names are not escaped,
    // so they must not hold a single quote.
    for (int i = 0; i < tiltblox::colourModeCount; ++i)
        std::printf("%s'%s'", i ? ", " : "", tiltblox::colourModeName(static_cast<tiltblox::ColourMode>(i)));
    std::printf("],\n  playActions: [");
    // As with the modes, the index of a name is the number of its PlayAction.
    for (int i = 0; i < tiltblox::playActionCount; ++i)
        std::printf("%s'%s'", i ? ", " : "", tiltblox::playActionName(static_cast<tiltblox::PlayAction>(i)));
    std::printf("],\n");
    std::printf("  palette: [");
    // The index is the colour number, 0 to 15. Padding to six digits keeps leading zeros: 0x0000aa
    // becomes '#0000aa', where plain %x would give '#aa', which is no six-digit colour. An entry
    // has to fit in 24 bits, or it would print more digits.
    for (int i = 0; i < 16; ++i) std::printf("%s'#%06x'", i ? ", " : "", static_cast<unsigned>(tiltblox::egaPalette[i]));
    std::printf("],\n};\n");
    return 0;
}
