// keyscript.cpp - reads the key scripts of the headless machine: one "WHEN KEY" a line.
#include <cstring>

#include "platform/headless/headless.h"

namespace tiltblox::headless {

namespace {

// Turns the text of a key script into a list of key presses with their times. parseKeyScript takes
// the text line by line, splitFields cuts a line into words, parseCount reads the tick numbers,
// and the key is looked up first by name and then as a single printable character. The keys gather
// in a local list that reaches the caller only when the whole text has parsed, so after an error
// the caller's list is unchanged and the message names the line.
struct NamedKey {
    const char* name;
    int character;
    int scan;
};

// Named keys. The grey cursor keys of an enhanced keyboard carry the prefix character 0xE0;
// kp4..kp6 are the keypad keys while they type digits.
constexpr NamedKey namedKeys[] = {
    {"left", 0xE0, 0x4B},  {"right", 0xE0, 0x4D},    {"up", 0xE0, 0x48},
    {"down", 0xE0, 0x50},  {"space", ' ', 0x39},     {"enter", 13, 0x1C},
    {"escape", 27, 0x01},  {"backspace", 8, 0x0E},   {"kp4", '4', 0x4B},
    {"kp5", '5', 0x4C},    {"kp6", '6', 0x4D},
};

// Set-1 scan codes of the printable characters on a US keyboard.
int scanOfCharacter(char c) {
    // The rows come in pairs, plain and shifted, and both of a pair start at the same scan code.
    // The place in the row is added to it: 'w' stands at index 1 of the row starting at 0x10 and
    // gives 0x11, as does 'W'.
    static const char* const rows[] = {
        "1234567890-=", "!@#$%^&*()_+", "qwertyuiop[]", "QWERTYUIOP{}", "asdfghjkl;'`",
        "ASDFGHJKL:\"~", "zxcvbnm,./", "ZXCVBNM<>?",
    };
    static const int firsts[] = {0x02, 0x02, 0x10, 0x10, 0x1E, 0x1E, 0x2C, 0x2C};
    for (int r = 0; r < 8; r++) {
        const char* at = std::strchr(rows[r], c);
        if (at != nullptr) return firsts[r] + static_cast<int>(at - rows[r]);
    }
    // This key lies outside the runs above: the third pair ends at 0x29 and the fourth starts at
    // 0x2C.
    if (c == '\\' || c == '|') return 0x2B;
    return 0;
}

bool parseCount(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 12) return false;  // ticks stay far from overflowing the clock
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) pos++;
        size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') pos++;
        // Trailing blanks leave pos equal to start, so no field is ever empty; the caller relies
        // on this when it looks at a field's first character.
        if (pos > start) fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error) {
    std::vector<ScriptKey> parsed;
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        lineNumber++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields = splitFields(line);
        // Only a # that opens the line makes it a comment: "10 #" still presses the # key at tick
        // 10.
        if (fields.empty() || fields[0][0] == '#') continue;

        std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (fields.size() != 2) {
            error = where + "expected WHEN KEY, found \"" + line + "\"";
            return false;
        }
        ScriptKey key{ScriptKey::When::atTick, 0, 0, 0};
        const std::string& when = fields[0];
        if (when == "wait") {
            key.when = ScriptKey::When::atWait;
        } else if (when[0] == '+') {
            key.when = ScriptKey::When::afterPrevious;
            // A lone "+" leaves an empty text here, which parseCount refuses.
            if (!parseCount(when.substr(1), key.tick)) {
                error = where + "bad tick count \"" + when + "\"";
                return false;
            }
        } else if (!parseCount(when, key.tick)) {
            error = where + "WHEN must be a tick count, +N or wait, not \"" + when + "\"";
            return false;
        }

        const std::string& name = fields[1];
        bool found = false;
        for (const NamedKey& named : namedKeys) {
            if (name == named.name) {
                key.character = named.character;
                key.scan = named.scan;
                found = true;
            }
        }
        // The range 33 to 126 leaves out control characters and the bytes of UTF-8 letters. A
        // blank never gets here, since it separates fields, and has to be written as "space".
        if (!found && name.size() == 1 && name[0] > ' ' && name[0] < 127) {
            key.character = static_cast<unsigned char>(name[0]);
            key.scan = scanOfCharacter(name[0]);
            found = true;
        }
        if (!found) {
            error = where + "unknown key \"" + name + "\"";
            return false;
        }
        parsed.push_back(key);
    }
    keys = std::move(parsed);
    error.clear();
    return true;
}

}  // namespace tiltblox::headless
