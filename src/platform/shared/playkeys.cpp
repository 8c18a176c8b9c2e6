// playkeys.cpp - the player's own keys for play.
#include "platform/shared/playkeys.h"

#include <cctype>
#include <vector>

#include "platform/shared/words.h"

#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

// Reads the player's key settings into a table with one entry per key code, and turns key presses
// during play into keyboard codes. playKeysFromText splits the text into lines, bindPlayKeyLine
// finds the action and bindPlayKeys fills the table. playKeyPress then looks a key up and passes
// it on as itself, drops it, or gives the codes of the action's own key. actionNames, actionKeys
// and PlayAction must keep one order, since a table entry serves as index into both arrays. The
// table in force is one file-wide object that setActivePlayKeys replaces.
constexpr const char* actionNames[playActionCount] = {"left", "right", "drop", "pause", "sound", "board", "quit"};

// The key that does each action when nobody has said otherwise; its codes are what another
// key given the action puts into the keyboard buffer.
constexpr PhysicalKey actionKeys[playActionCount] = {PhysicalKey::left,     PhysicalKey::right,  PhysicalKey::space,
                                                     letterKey('p'),        letterKey('s'),      letterKey('c'),
                                                     letterKey('q')};

struct NamedKey {
    const char* name;
    PhysicalKey key;
};

// Searched in both directions, by playKeyNamed and playKeyName. The words must be in lower case,
// since a name is lowered before it is compared. Letters, digits and keypad digits are worked out
// from their code ranges instead.
constexpr NamedKey namedKeys[] = {
    {"left", PhysicalKey::left},
    {"right", PhysicalKey::right},
    {"up", PhysicalKey::up},
    {"down", PhysicalKey::down},
    {"space", PhysicalKey::space},
    {"enter", PhysicalKey::enter},
    {"tab", PhysicalKey::tab},
    {"backspace", PhysicalKey::backspace},
    {"insert", PhysicalKey::insert},
    {"delete", PhysicalKey::deleteKey},
    {"home", PhysicalKey::home},
    {"end", PhysicalKey::end},
    {"pageup", PhysicalKey::pageUp},
    {"pagedown", PhysicalKey::pageDown},
    {"kpperiod", PhysicalKey::keypadPeriod},
    {"kpplus", PhysicalKey::keypadPlus},
    {"kpminus", PhysicalKey::keypadMinus},
    {"kpmultiply", PhysicalKey::keypadMultiply},
    {"kpdivide", PhysicalKey::keypadDivide},
    {"kpenter", PhysicalKey::keypadEnter},
    {"minus", PhysicalKey::minus},
    {"equals", PhysicalKey::equals},
    {"leftbracket", PhysicalKey::leftBracket},
    {"rightbracket", PhysicalKey::rightBracket},
    {"backslash", PhysicalKey::backslash},
    {"semicolon", PhysicalKey::semicolon},
    {"apostrophe", PhysicalKey::apostrophe},
    {"grave", PhysicalKey::grave},
    {"comma", PhysicalKey::comma},
    {"period", PhysicalKey::period},
    {"slash", PhysicalKey::slash},
};

// Works only inside a run of consecutive codes: digit1 plus 4 is 0x22, the key 5. There is no
// range check, so callers test the character first.
PhysicalKey offset(PhysicalKey first, int by) { return static_cast<PhysicalKey>(static_cast<int>(first) + by); }

// A run of separators yields no empty names, so "a, d" gives two names and "," gives none.
std::vector<std::string> namesIn(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    // The last name has no separator after it, so it is added here.
    if (!name.empty()) names.push_back(name);
    return names;
}

PlayKeys active;

}  // namespace

// Zero is PlayAction::left, so a table merely filled with zeros would make every key move left.
PlayKeys::PlayKeys() {
    for (int8_t& a : action) a = itself;
}

const char* playActionName(PlayAction action) {
    const int at = static_cast<int>(action);
    return at >= 0 && at < playActionCount ? actionNames[at] : "";
}

// `action` is written only when the name is found.
bool playActionFromName(const std::string& name, PlayAction& action) {
    const int at = indexOfName(actionNames, playActionCount, name);
    if (at < 0) return false;
    action = static_cast<PlayAction>(at);
    return true;
}

PhysicalKey playKeyNamed(const std::string& name) {
    const std::string word = lowered(name);
    if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') return letterKey(word[0]);
    // Zero comes after 9 in the key codes, so it needs its own test: '0' - '1' is -1 and would
    // land on 0x1D, the letter z. The keypad has the same order.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '9') return offset(PhysicalKey::digit1, word[0] - '1');
    if (word == "0") return PhysicalKey::digit0;
    if (word.size() == 3 && word.compare(0, 2, "kp") == 0 && word[2] >= '1' && word[2] <= '9')
        return offset(PhysicalKey::keypad1, word[2] - '1');
    if (word == "kp0") return PhysicalKey::keypad0;
    for (const NamedKey& named : namedKeys)
        if (word == named.name) return named.key;
    return PhysicalKey::unknown;
}

std::string playKeyName(PhysicalKey key) {
    const int at = static_cast<int>(key);
    if (at >= static_cast<int>(PhysicalKey::a) && at <= static_cast<int>(PhysicalKey::z))
        return std::string(1, static_cast<char>('a' + at - static_cast<int>(PhysicalKey::a)));
    // Tested ahead of the range below, which would turn 0x27 into '1' + 9, a colon.
    if (key == PhysicalKey::digit0) return "0";
    if (at >= static_cast<int>(PhysicalKey::digit1) && at < static_cast<int>(PhysicalKey::digit0))
        return std::string(1, static_cast<char>('1' + at - static_cast<int>(PhysicalKey::digit1)));
    if (key == PhysicalKey::keypad0) return "kp0";
    if (at >= static_cast<int>(PhysicalKey::keypad1) && at < static_cast<int>(PhysicalKey::keypad0))
        return "kp" + std::string(1, static_cast<char>('1' + at - static_cast<int>(PhysicalKey::keypad1)));
    for (const NamedKey& named : namedKeys)
        if (named.key == key) return named.name;
    return "";
}

bool bindPlayKeys(PlayKeys& keys, PlayAction action, const std::string& names, std::string& complaint) {
    // All changes go into a copy, so a bad name late in the list leaves `keys` without the earlier
    // ones of the same line.
    PlayKeys result = keys;
    const std::vector<std::string> list = namesIn(names);
    if (list.empty()) {
        complaint = "no key named for " + std::string(playActionName(action));
        return false;
    }
    for (const std::string& entry : list) {
        // A lone "-" is not a removal; it goes on as a name and is refused as unknown. The minus
        // key is written "minus", and "-minus" removes it.
        const bool remove = entry.size() > 1 && entry[0] == '-';
        const std::string name = remove ? entry.substr(1) : entry;
        const PhysicalKey key = playKeyNamed(name);
        if (key == PhysicalKey::unknown) {
            complaint = "unknown key \"" + name + "\"";
            return false;
        }
        const int8_t wanted = remove ? PlayKeys::removed : static_cast<int8_t>(action);
        int8_t& now = result.action[static_cast<int>(key) & 0xFF];
        // Giving a key the same role twice is accepted. Since the copy is tested, a clash within
        // one line is found too: in "a, -a" the second entry meets the action just set by the
        // first.
        if (now != PlayKeys::itself && now != wanted) {
            complaint = "the key \"" + lowered(name) + "\" already " +
                        (now == PlayKeys::removed ? std::string("is taken out of play")
                                                  : "does " + std::string(playActionName(static_cast<PlayAction>(now))));
            return false;
        }
        now = wanted;
    }
    keys = result;
    return true;
}

bool bindPlayKeyLine(PlayKeys& keys, const std::string& action, const std::string& names, std::string& complaint) {
    PlayAction which;
    if (!playActionFromName(action, which)) {
        complaint = "unknown action \"" + lowered(action) + "\" (left, right, drop, pause, sound, board, quit)";
        return false;
    }
    return bindPlayKeys(keys, which, names, complaint);
}

PlayKeys playKeysFromText(const std::string& text, std::vector<std::string>& complaints) {
    PlayKeys keys;
    std::string line;
    int number = 0;
    // Runs one step past the last character, so that a final line without a line break is handled
    // as well.
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n') {
            line += text[at];
            continue;
        }
        // Blank lines and comment lines count too, which keeps the numbers in complaints equal to
        // those of the text.
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        std::string trimmed = first == std::string::npos ? "" : line.substr(first);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r'))
            trimmed.pop_back();
        // Emptied ahead of the skips below, or a comment line would run into the line after it.
        line.clear();
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // Only the first equals sign divides the line; the key of that name has to be written
        // "equals".
        const size_t equals = trimmed.find('=');
        std::string complaint;
        if (equals == std::string::npos) {
            complaint = "not ACTION = KEYS";
        } else {
            std::string action = lowered(trimmed.substr(0, equals));
            while (!action.empty() && action.back() == ' ') action.pop_back();
            // The blanks at the end are already gone, so text starting with "key " has a non-blank
            // further on and the search finds it. "key  left" becomes "left".
            if (action.compare(0, 4, "key ") == 0) action = action.substr(action.find_first_not_of(' ', 4));
            // The result can be ignored, because each refusal fills `complaint`. A refused line
            // leaves the keys of earlier lines standing.
            bindPlayKeyLine(keys, action, trimmed.substr(equals + 1), complaint);
        }
        if (!complaint.empty()) complaints.push_back("line " + std::to_string(number) + ": " + complaint);
    }
    return keys;
}

int playKeyAction(const PlayKeys& keys, PhysicalKey key, int letter, unsigned mods) {
    // Shift and the lock keys are not in this test, so a key the player has named keeps its action
    // while they are on.
    if (mods & (keyMod::ctrl | keyMod::alt | keyMod::gui)) return PlayKeys::itself;
    // The letter wins over the place: where a French layout puts 'a' on the US Q key, the entry
    // for 'a' is used.
    const PhysicalKey place = letter >= 'a' && letter <= 'z' ? letterKey(static_cast<char>(letter)) : key;
    return keys.action[static_cast<int>(place) & 0xFF];
}

bool playActionPress(int action, KeyPress& press) {
    if (action < 0 || action >= playActionCount) return false;
    // Letter and modifiers are passed as 0, so the action gives the same codes whatever Shift or
    // Caps Lock say.
    return translatePcKey(actionKeys[action], 0, 0, press);
}

bool playKeyPress(const PlayKeys& keys, PhysicalKey key, int letter, unsigned mods, KeyPress& press, bool& remapped) {
    const int action = playKeyAction(keys, key, letter, mods);
    // Both itself (-1) and removed (-2) are negative, so only a real action counts. With 'a' bound
    // to left, the action is 0 and the press gets the left arrow's codes. A key bound to the
    // action it has anyway, such as space to drop, counts as remapped too.
    remapped = action >= 0;
    if (action == PlayKeys::removed) return false;
    if (remapped) return playActionPress(action, press);
    return translatePcKey(key, letter, mods, press);
}

std::string playKeysSummary(const PlayKeys& keys, size_t width) {
    std::string line;
    for (int action = 0; action < playActionCount; ++action) {
        std::string names;
        for (int key = 0; key < 256; ++key) {
            if (keys.action[key] != action) continue;
            const std::string name = playKeyName(static_cast<PhysicalKey>(key));
            if (!name.empty()) names += (names.empty() ? "" : ",") + name;
        }
        if (names.empty()) continue;
        std::string part = names + " " + actionNames[action];
        for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string next = (line.empty() ? " YOURS: " : line + "  ") + part;
        // Stops at the first action that does not fit, even if a later one would. When already the
        // first is too long, the line stays empty.
        if (next.size() > width) break;
        line = next;
    }
    return line;
}

void setActivePlayKeys(const PlayKeys& keys) { active = keys; }
// The reference is to the file's one table, so a caller that keeps it sees later changes.
const PlayKeys& activePlayKeys() { return active; }

}  // namespace tiltblox
