// settings.cpp - the desktop settings file: read at start, laid under the command line,
// rewritten only when the player changes something in the game.
#include "desktop/settings.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/os/os.h"
#include "platform/platform.h"
#include "platform/shared/words.h"

namespace tiltblox::desktop {

namespace {

constexpr size_t settingsFileLimit = 64 * 1024;
constexpr int complaintsShown = 10;

enum class Key { volume, fullScreen, windowSize, scale, colours, record, keep };

struct KeyInfo {
    Key key;
    const char* name;
    const char* comment;
    const char* formerName;  // what files written before called it, or nullptr
};

constexpr KeyInfo keys[] = {
    {Key::volume, "volume", "# volume: 0 (silent) to 100 (full); F9 and F10 in the game", nullptr},
    {Key::fullScreen, "fullscreen", "# fullscreen: on or off; F11 or Alt+Enter in the game", nullptr},
    {Key::windowSize, "window size", "# window size: the window's size in pixels, WIDTHxHEIGHT, or auto", "window"},
    {Key::scale, "scale",
     "# scale: sharp (4:3, smooth edges kept crisp), integer (whole pixels, black borders)\n"
     "# or square (square pixels, 640 by 350 unstretched)",
     nullptr},
    {Key::colours, "colours",
     "# colours: standard, patterns (each block colour with a fine pattern of its own), or\n"
     "# colours kept apart for deuteranopia, protanopia or tritanopia; F8 in the game",
     nullptr},
    {Key::record, "record", "# record: on or off; every run is recorded into replays/ beside the saved game", nullptr},
    {Key::keep, "keep",
     "# keep: how many recordings are kept, 1 to 100000; the oldest go first, never one that\n"
     "# earned a board entry",
     nullptr},
};

// Lines `key ACTION = KEYS` give the player's own keys for play.
constexpr const char* keyLinePrefix = "key ";

const char* fileHeader =
    "# TILTBLOX settings. The game writes this file when you change something in it; you may\n"
    "# edit it too. One setting a line, NAME = VALUE; lines starting with # are comments.\n"
    "# Your own keys for play: key left = a, key right = d, key drop = w, and likewise\n"
    "# key pause, key sound, key board, key quit; several keys a line, -NAME takes a key\n"
    "# out of play (key left = a -left). At the prompts every key is itself.\n";

// A setting's name as it is looked up: lower case, the words one space apart.
std::string nameOf(const std::string& text) {
    std::string name;
    for (char c : lowered(trimmed(text))) {
        const bool space = std::isspace(static_cast<unsigned char>(c));
        if (space && !name.empty() && name.back() == ' ') continue;
        name += space ? ' ' : c;
    }
    return name;
}

// A text from the file or the environment as it may be shown on the player's terminal:
// every byte that is not printable ASCII as \xNN (so that no escape sequence reaches the
// terminal) and at most `longest` bytes of it, the cut marked with "...".
std::string printable(const std::string& text, size_t longest = 60) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < longest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    if (text.size() > longest) shown += "...";
    return shown;
}

// A file's name for a message: escaped, and cut at its start when very long (its end says
// most).
std::string printablePath(const std::string& path) {
    constexpr size_t longest = 160;
    return path.size() <= longest ? printable(path, longest) : "..." + printable(path.substr(path.size() - longest), longest);
}

bool onOffFromText(const std::string& text, bool& on) {
    const std::string word = lowered(text);
    if (word == "on" || word == "yes" || word == "true" || word == "1") {
        on = true;
        return true;
    }
    if (word == "off" || word == "no" || word == "false" || word == "0") {
        on = false;
        return true;
    }
    return false;
}

bool sideFromText(const std::string& text, int least, int& side) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    side = std::atoi(text.c_str());
    return side >= least && side <= maxWindowSide;
}

bool windowFromText(const std::string& text, int& width, int& height) {
    const std::string word = lowered(text);
    if (word == "auto") {
        width = height = 0;
        return true;
    }
    const size_t x = word.find('x');
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    if (!sideFromText(trimmed(word.substr(0, x)), minWindowWidth, w) ||
        !sideFromText(trimmed(word.substr(x + 1)), minWindowHeight, h))
        return false;
    width = w;
    height = h;
    return true;
}

// A line split into its setting's name and value; false for a blank line or a comment.
bool splitLine(const std::string& line, std::string& name, std::string& value, bool& hasEquals) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') return false;
    const size_t equals = text.find('=');
    hasEquals = equals != std::string::npos;
    name = nameOf(text.substr(0, equals));
    value = hasEquals ? trimmed(text.substr(equals + 1)) : std::string();
    return true;
}

const KeyInfo* keyNamed(const std::string& name) {
    for (const KeyInfo& info : keys)
        if (name == info.name || (info.formerName && name == info.formerName)) return &info;
    return nullptr;
}

std::string valueText(Key key, const Settings& settings) {
    switch (key) {
    case Key::volume:
        return std::to_string(settings.volume);
    case Key::fullScreen:
        return settings.fullScreen ? "on" : "off";
    case Key::windowSize:
        if (settings.windowWidth <= 0 || settings.windowHeight <= 0) return "auto";
        return std::to_string(settings.windowWidth) + "x" + std::to_string(settings.windowHeight);
    case Key::scale:
        return scaleModeName(settings.scale);
    case Key::colours:
        return colourModeName(settings.colours);
    case Key::record:
        return settings.record ? "on" : "off";
    case Key::keep:
        return std::to_string(settings.keep);
    }
    return "";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------- this run's state

struct Store {
    std::string path;
    Settings remembered;    // what the file says, as far as this run knows
    Settings active;        // what this run uses
    unsigned pending = 0;   // the settings changed in the game and not yet in the file (bits of Key)
    bool writeFailed = false;  // reported once
};
Store store;
std::atomic<int> volumeNow{100};

constexpr unsigned bitOf(Key key) { return 1u << static_cast<unsigned>(key); }
constexpr unsigned allKeys = (1u << std::size(keys)) - 1;

void takeValue(Key key, const Settings& from, Settings& to) {
    switch (key) {
    case Key::volume:
        to.volume = from.volume;
        break;
    case Key::fullScreen:
        to.fullScreen = from.fullScreen;
        break;
    case Key::windowSize:
        to.windowWidth = from.windowWidth;
        to.windowHeight = from.windowHeight;
        break;
    case Key::scale:
        to.scale = from.scale;
        break;
    case Key::colours:
        to.colours = from.colours;
        break;
    case Key::record:
        to.record = from.record;
        break;
    case Key::keep:
        to.keep = from.keep;
        break;
    }
}

// A settings file, as far as a link to it may be written through: every line blank, a
// comment or NAME = VALUE.
bool readsAsSettings(const std::string& text) {
    for (const std::string& line : linesOf(text)) {
        std::string name;
        std::string value;
        bool hasEquals = false;
        if (splitLine(line, name, value, hasEquals) && !hasEquals) return false;
    }
    return true;
}

// Writes the pending settings into the file as it is now: read again under the rewrite
// lock, so that another copy's changes since this one started stay, and only the lines of
// the changed settings are rewritten. A file that is there but cannot be read is never
// written over.
void writePending() {
    if (store.path.empty() || store.pending == 0) return;
    std::string folderWhy;
    const bool folderMade = os::makeFolders(os::folderOf(store.path), folderWhy);

    const int lock = lockForRewrite(store.path);
    std::string current;
    std::string why;
    const FileState state = readSmallFile(store.path, current, settingsFileLimit, why);
    bool written = false;
    errno = 0;
    if (state != FileState::unusable) {
        std::vector<std::string> ignored;
        Settings merged = parseSettings(current, ignored);
        for (const KeyInfo& info : keys)
            if (store.pending & bitOf(info.key)) takeValue(info.key, store.remembered, merged);
        const std::string text = settingsText(current, merged, store.pending);
        written = writeFileSafely(store.path, text, state == FileState::readable && readsAsSettings(current));
        if (written) store.remembered = merged;
        if (!written) why = !folderMade ? "cannot make its folder: " + folderWhy : (errno != 0 ? std::strerror(errno) : "failed");
    }
    unlockRewrite(lock);
    if (written) {
        store.pending = 0;
        return;
    }
    if (store.writeFailed) return;
    store.writeFailed = true;
    std::fprintf(stderr, "tiltblox: cannot write the settings to %s (%s); they last until the game ends\n",
                 printablePath(store.path).c_str(), printable(why).c_str());
}

// The one door for the player's changes: `key`'s value in `changed` is used from now on and
// goes into the file (at once, but the window size, which changes in many small steps, at
// exit). The command line's settings for this run live in `active` alone, laid over the
// file's when it was read; the file is written from `remembered`, so they never reach it,
// and a setting the player changes is the player's from then on.
void playerChanged(Key key, const Settings& changed) {
    takeValue(key, changed, store.active);
    takeValue(key, changed, store.remembered);
    store.pending |= bitOf(key);
    if (key != Key::windowSize) writePending();
}

}  // namespace

const char* scaleModeName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::sharp:
        return "sharp";
    case ScaleMode::integer:
        return "integer";
    case ScaleMode::square:
        return "square";
    }
    return "sharp";
}

bool scaleModeFromName(const std::string& name, ScaleMode& mode) {
    const std::string word = lowered(name);
    for (ScaleMode candidate : {ScaleMode::sharp, ScaleMode::integer, ScaleMode::square}) {
        if (word == scaleModeName(candidate)) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

bool keepFromText(const std::string& text, int& keep) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::atoi(text.c_str());
    if (value < 1 || value > maxKept) return false;
    keep = value;
    return true;
}

bool volumeFromText(const std::string& text, int& volume) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::atoi(text.c_str());
    if (value > 100) return false;
    volume = value;
    return true;
}

Settings parseSettings(const std::string& text, std::vector<std::string>& complaints) {
    Settings settings;
    const std::vector<std::string> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        std::string value;
        bool hasEquals = false;
        if (!splitLine(lines[i], name, value, hasEquals)) continue;
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        const KeyInfo* info = keyNamed(name);
        if (!hasEquals) {
            complaints.push_back(where + "not NAME = VALUE: " + printable(trimmed(lines[i])));
            continue;
        }
        if (name.compare(0, std::strlen(keyLinePrefix), keyLinePrefix) == 0) {
            std::string complaint;
            if (!bindPlayKeyLine(settings.keys, trimmed(name.substr(std::strlen(keyLinePrefix))), value, complaint))
                complaints.push_back(where + printable(complaint));
            continue;
        }
        if (!info) {
            complaints.push_back(where + "unknown setting \"" + printable(name) + "\"");
            continue;
        }
        bool good = false;
        switch (info->key) {
        case Key::volume:
            good = volumeFromText(value, settings.volume);
            break;
        case Key::fullScreen:
            good = onOffFromText(value, settings.fullScreen);
            break;
        case Key::windowSize:
            good = windowFromText(value, settings.windowWidth, settings.windowHeight);
            break;
        case Key::scale:
            good = scaleModeFromName(value, settings.scale);
            break;
        case Key::colours:
            good = colourModeFromName(value, settings.colours);
            break;
        case Key::record:
            good = onOffFromText(value, settings.record);
            break;
        case Key::keep:
            good = keepFromText(value, settings.keep);
            break;
        }
        if (!good) complaints.push_back(where + "bad value for " + info->name + ": \"" + printable(value) + "\"");
    }
    return settings;
}

std::string settingsText(const std::string& previous, const Settings& settings, unsigned which) {
    std::string out;
    bool written[std::size(keys)] = {};
    if (trimmed(previous).empty()) out = fileHeader;
    for (const std::string& line : linesOf(previous)) {
        std::string name;
        std::string value;
        bool hasEquals = false;
        const KeyInfo* info = splitLine(line, name, value, hasEquals) && hasEquals ? keyNamed(name) : nullptr;
        if (!info || !(which & bitOf(info->key))) {
            out += line + "\n";
            if (info) written[info - keys] = true;
            continue;
        }
        written[info - keys] = true;
        out += std::string(info->name) + " = " + valueText(info->key, settings) + "\n";
    }
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (written[i]) continue;
        out += std::string(keys[i].comment) + "\n" + keys[i].name + " = " + valueText(keys[i].key, settings) + "\n";
    }
    return out;
}

std::string settingsPath() {
    const std::string folder = os::settingsFolder();
    return folder.empty() ? folder : folder + "/settings";
}

void loadSettings(const SettingsOverride& commandLine) {
    store = Store{};
    store.path = settingsPath();
    if (!store.path.empty()) {
        removeLeftoverTemporaries(store.path);  // of writes cut short by a kill
        std::string text;
        std::string why;
        const FileState state = readSmallFile(store.path, text, settingsFileLimit, why);
        const std::string shownPath = printablePath(store.path);
        if (state == FileState::readable) {
            std::vector<std::string> complaints;
            store.remembered = parseSettings(text, complaints);
            for (size_t i = 0; i < complaints.size() && i < complaintsShown; ++i)
                std::fprintf(stderr, "tiltblox: %s, %s (ignored)\n", shownPath.c_str(), complaints[i].c_str());
            if (complaints.size() > complaintsShown)
                std::fprintf(stderr, "tiltblox: %s: %zu more lines ignored\n", shownPath.c_str(),
                             complaints.size() - complaintsShown);
        } else if (state == FileState::unusable) {
            std::fprintf(stderr, "tiltblox: cannot read the settings from %s: %s; playing with the defaults\n",
                         shownPath.c_str(), printable(why).c_str());
        }
    }
    store.active = store.remembered;
    if (commandLine.volume) store.active.volume = *commandLine.volume;
    if (commandLine.fullScreen) store.active.fullScreen = *commandLine.fullScreen;
    if (commandLine.scale) store.active.scale = *commandLine.scale;
    if (commandLine.colours) store.active.colours = *commandLine.colours;
    volumeNow = store.active.volume;
}

const Settings& activeSettings() { return store.active; }
int activeVolume() { return volumeNow.load(std::memory_order_relaxed); }

void changeVolume(int volume) {
    Settings changed;
    changed.volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    volumeNow = changed.volume;
    playerChanged(Key::volume, changed);
}

void changeFullScreen(bool fullScreen) {
    Settings changed;
    changed.fullScreen = fullScreen;
    playerChanged(Key::fullScreen, changed);
}

void changeWindowSize(int width, int height) {
    if (width < minWindowWidth || height < minWindowHeight || width > maxWindowSide || height > maxWindowSide) return;
    if (width == store.remembered.windowWidth && height == store.remembered.windowHeight) return;
    Settings changed;
    changed.windowWidth = width;
    changed.windowHeight = height;
    playerChanged(Key::windowSize, changed);
}

void changeScaleMode(ScaleMode mode) {
    Settings changed;
    changed.scale = mode;
    playerChanged(Key::scale, changed);
}

void changeColourMode(ColourMode mode) {
    Settings changed;
    changed.colours = mode;
    playerChanged(Key::colours, changed);
}

void writeChangedSettings() { writePending(); }

}  // namespace tiltblox::desktop
