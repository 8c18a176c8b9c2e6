// options.cpp - the tables of the desktop game's options and of the window's keys, and the
// texts made from them.
#include "desktop/options.h"

#include <algorithm>
#include <iterator>

namespace tiltblox::desktop {

namespace {

// Row order is the order of the usage line, --help and the manual page. --window and --watch have
// an empty usage because the row before each already names them. The help texts carry no column
// indent and no final newline, since helpText() adds both. The manual texts go out as raw roff, so
// hyphens in an option's name must be escaped there by hand, as --watch does for --replays.
constexpr Option options[] = {
    {OptionName::fullScreen, "--fullscreen", nullptr, nullptr, "[--fullscreen | --window]",
     "start in full screen", "Start in full screen."},
    {OptionName::window, "--window", nullptr, nullptr, "", "start in a window", "Start in a window."},
    {OptionName::scale, "--scale", "MODE", "mode", "[--scale sharp|integer|square]",
     "how the picture fills the window or screen:\n"
     "  sharp    4:3, as large as it fits, edges kept crisp (the default)\n"
     "  integer  whole window pixels for each pixel of the game, black borders\n"
     "  square   square pixels: 640 by 350 in shape, unstretched",
     "How the picture fills the window or the screen:\n"
     ".B sharp\n"
     "(the default) makes it 4:3, as large as it fits, with crisp edges;\n"
     ".B integer\n"
     "gives each pixel of the game a block of whole pixels of the screen, as large as fits and\n"
     "as near to 4:3 as whole pixels allow, with black borders around;\n"
     ".B square\n"
     "keeps the game's own 640 by 350 shape with square pixels, unstretched, as large as it fits."},
    {OptionName::colours, "--colours", "MODE", "mode", "[--colours MODE]",
     "how the colours are shown (F8 in the game goes through them):\n"
     "  standard      the game's own colours (the default)\n"
     "  patterns      each block colour with a fine pattern of its own\n"
     "  deuteranopia, protanopia, tritanopia\n"
     "                colours kept apart for that kind of colour vision",
     "How the colours are shown (F8 in the game goes through them):\n"
     ".B standard\n"
     "(the default) shows the game's own colours;\n"
     ".B patterns\n"
     "draws each of the five block colours with a fine pattern of its own in shades of itself\n"
     "(red stripes, light blue dots, green checks, light magenta cross-hatch, yellow plain);\n"
     ".BR deuteranopia ,\n"
     ".B protanopia\n"
     "and\n"
     ".B tritanopia\n"
     "swap the five block colours for ones that stay apart for that kind of colour vision.\n"
     "Only the picture shown changes: the game, its files and the page screenshot stay as they are."},
    {OptionName::volume, "--volume", "N", "n", "[--volume N]", "sound volume, 0 (silent) to 100 (full)",
     "The sound volume, 0 (silent) to 100 (full)."},
    {OptionName::mute, "--mute", nullptr, nullptr, "[--mute]", "no sound for this run", "No sound for this run."},
    {OptionName::dataDir, "--data-dir", "DIR", "folder", "[--data-dir DIR]",
     "the folder the game keeps its files in (saved game, score board) and\n"
     "reads its pictures from; made when missing (default: the current folder)",
     "The folder the game keeps its files in and reads its pictures from, made when missing.\n"
     "The\n"
     ".B tiltblox\n"
     "command gives the player's own folder this way (see\n"
     ".BR FILES );\n"
     "the game itself otherwise uses the folder it is started in."},
    {OptionName::replays, "--replays", nullptr, nullptr, "[--replays | --watch FILE|N]",
     "list the recorded games (date, score, level, initials, length, board entry)\n"
     "and exit",
     "List the recorded games kept in the game's folder, numbered, with their date, score,\n"
     "level reached, initials, length and the board entry each earned, and exit."},
    {OptionName::watch, "--watch", "FILE|N", "recording", "",
     "play a recording (a file, or its number in --replays) in the window: space\n"
     "pauses, right arrow runs 4 or 16 times faster, left arrow starts it again,\n"
     "Escape ends",
     "Play a recorded game in the window as it was played, with its sound: a recording's file,\n"
     "or its number in the list of\n"
     ".BR \\-\\-replays .\n"
     "Space pauses, the right arrow runs it 4 or 16 times faster, the left arrow starts it again\n"
     "and Escape ends it."},
    {OptionName::help, "--help", nullptr, nullptr, "[--help]", "show this help and exit", "Show the options and exit."},
    {OptionName::version, "--version", nullptr, nullptr, "[--version]", "show the version and exit",
     "Show the version and exit."},
};

// The longest heads, such as "  --colours MODE" and "  --data-dir DIR", take 16 characters, so 20
// leaves at least four blanks before the description.
constexpr size_t helpColumn = 20;  // where --help's descriptions start

// Counts on from f1, so functionKey(8) is f1 + 7. This holds only while PhysicalKey keeps its
// function keys consecutive and in order; n starts at 1 and is not checked.
constexpr PhysicalKey functionKey(int n) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + n - 1);
}
// Fills the second slot of a row with a single key; such a row has Act::none in the same place of
// its actions.
constexpr PhysicalKey noKey = PhysicalKey::unknown;
using Act = WindowAction;

// The window's own keys, which the game never sees (windowkeys.cpp answers them).
constexpr WindowKeyLine windowKeys[] = {
    {{functionKey(1), noKey}, {Act::helpCard, Act::none}, "F1", "THIS CARD", ".B F1",
     "Show a card of the keys over the picture; the game stands still, its clock and its\n"
     "sound too, until any key closes the card."},
    {{functionKey(8), noKey}, {Act::nextColours, Act::none}, "F8", "COLOURS: THE NEXT MODE", ".B F8",
     "Show the colours in the next mode: standard, patterns, deuteranopia, protanopia,\n"
     "tritanopia, then standard again; the mode is named for a moment and remembered."},
    {{functionKey(9), functionKey(10)}, {Act::volumeDown, Act::volumeUp}, "F9, F10", "VOLUME DOWN, UP", ".BR F9 \", \" F10", "Turn the volume down or up; the level shows for a moment."},
    {{functionKey(11), noKey}, {Act::fullScreen, Act::none}, "F11, ALT+ENTER", "FULL SCREEN OR WINDOW", ".BR Alt+Enter \", \" F11",
     "Switch between a window and the full screen."},
    {{functionKey(12), noKey}, {Act::screenshot, Act::none}, "F12", "SCREENSHOT TO YOUR PICTURES", ".B F12",
     "Write a screenshot: the picture as the game draws it, 640 by 350 pixels, and the window as\n"
     "it looks, at its size, both as PNG files named by the date and time, into the folder named\n"
     "by\n"
     ".BR XDG_PICTURES_DIR ,\n"
     "the pictures folder of\n"
     ".IR ~/.config/user-dirs.dirs ,\n"
     "or else the home folder."},
};

// Laid out by hand to at most 48 characters, the width drawCard() allows for. One more line here
// would also make the card taller than the 23 lines helpCardLines() counts on.
const char* const gameKeyLines[] = {
    " LEFT, RIGHT ARROW   MOVE THE CATCHER",
    " SPACE               LET A CAUGHT BLOCK GO",
    " P  PAUSE    S  SOUND ON/OFF    C  SCORE BOARD",
    " Q  QUIT",
};

// The same 48 character limit holds here; the INITIALS line is the longest with 47.
const char* const controllerLines[] = {
    " D-PAD, STICK  MOVE       A      SPACE",
    " START  PAUSE             BACK   QUIT",
    " ANY KEY: ANY BUTTON      YES/NO: A YES  B NO",
    " SAVED GAME: A LOAD  B DON'T LOAD  X ERASE",
    " COLOURS: X BLUE  B RED  A GREEN  Y YELLOW",
    "          RIGHT SHOULDER THE FIFTH",
    " INITIALS: UP, DOWN CHOOSE  A TYPES  START ENDS",
    " NEXT LEVEL: BACK SAVES THE GAME",
};

// Counted with the blank that helpCardLines() puts before the key names.
constexpr size_t cardKeyColumn = 15;  // where the card's descriptions of window keys start

// "--data-dir" as roff writes it: every hyphen a minus sign.
std::string roffName(const char* text) {
    // In roff a plain hyphen may be set as a typographic one, which a reader could not search for
    // or paste into a shell. Only option spellings pass through here; the tables' own roff texts
    // are used as they stand.
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '-') out += '\\';
        out += *c;
    }
    return out;
}

}  // namespace

// Begin and end bound the table as a half-open range, the end one past the last row. The table is
// constant and lives as long as the program, so the pointers may be kept.
const WindowKeyLine* windowKeysBegin() { return std::begin(windowKeys); }
const WindowKeyLine* windowKeysEnd() { return std::end(windowKeys); }

// Looks up a single key without its modifiers, so Alt+Enter, which the F11 row names in its texts,
// cannot be found here.
WindowAction windowActionOf(PhysicalKey key) {
    // Unknown also marks the empty slots of the table, so it must not be looked up as if it were a
    // key.
    if (key == PhysicalKey::unknown) return WindowAction::none;
    // Key and action share the same index: F10 is keys[1] of its row and gives actions[1],
    // volumeUp. Should a key stand in two rows, the first one wins.
    for (const WindowKeyLine& line : windowKeys)
        for (int i = 0; i < 2; ++i)
            if (line.keys[i] == key) return line.actions[i];
    return WindowAction::none;
}

std::vector<CardLine> helpCardLines(const std::string& ownKeys) {
    std::vector<CardLine> lines;
    lines.push_back({"               TILTBLOX  KEYS", CardStyle::title});  // 23 lines fill the picture
    for (const char* line : gameKeyLines) lines.push_back({line, CardStyle::plain});
    // Pushed even when empty, so the card keeps its height whether or not the player has keys of
    // their own. The cut at 48 keeps a long line inside the frame.
    lines.push_back({ownKeys.substr(0, 48), CardStyle::plain});
    for (const WindowKeyLine& key : windowKeys) {
        std::string line = std::string(" ") + key.cardKeys;
        // Pads the keys to the column but leaves at least one blank after them. " F8" grows from 3
        // to 15 characters; " F11, ALT+ENTER" already has 15 and becomes 16, so its description
        // starts one place further right.
        line.resize(std::max(line.size() + 1, cardKeyColumn), ' ');
        lines.push_back({line + key.cardText, CardStyle::plain});
    }
    lines.push_back({"", CardStyle::plain});
    lines.push_back({" CONTROLLER", CardStyle::section});
    for (const char* line : controllerLines) lines.push_back({line, CardStyle::plain});
    lines.push_back({"", CardStyle::plain});
    lines.push_back({"            PRESS ANY KEY TO GO ON", CardStyle::title});
    return lines;
}

std::string manualWindowKeys() {
    std::string text;
    // Each entry is .TP, then the tag line, then the text. manualKeys holds a complete roff
    // request with its own font macro, so nothing is put in front of it, and the newlines are
    // added here because the table's strings end without one.
    for (const WindowKeyLine& key : windowKeys) text += std::string(".TP\n") + key.manualKeys + "\n" + key.manualText + "\n";
    return text;
}

// The same half-open range for the options, in the order the texts give them.
const Option* optionsBegin() { return std::begin(options); }
const Option* optionsEnd() { return std::end(options); }

// Compares the whole spelling, letter case included: "--vol" finds nothing, and neither does
// "--volume=40" until the caller has cut off the equals sign and the value. The pointer returned
// leads into the table and is not to be freed.
const Option* optionSpelled(const std::string& spelling) {
    for (const Option& option : options)
        if (spelling == option.spelling) return &option;
    return nullptr;
}

std::string usageLine() {
    std::string line = "usage: tiltblox";
    // An empty usage is skipped altogether, so no double blank appears where --window and --watch
    // stand in the table.
    for (const Option& option : options)
        if (*option.usage) line += std::string(" ") + option.usage;
    // Comes back without a newline; helpText() adds its own.
    return line;
}

std::string helpText() {
    std::string text = usageLine() +
                       "\n"
                       "TILTBLOX: catch the blocks sliding down the ramp and stack them into cubes of one colour.\n"
                       "\n";
    for (const Option& option : options) {
        // The head is the left column: two blanks, the spelling and, for an option that takes one,
        // the name of its value.
        std::string head = std::string("  ") + option.spelling;
        if (option.value) head += std::string(" ") + option.value;
        // "  --scale MODE" has 14 characters and is filled up to 20. A head of 20 or more would
        // still get one blank, so it could never run into its description.
        head.resize(std::max(head.size() + 1, helpColumn), ' ');
        text += head;
        // Copies the description character by character and follows each newline with 20 blanks,
        // so continued lines stand beneath the first. Blanks in the table come on top of that: "
        // sharp" under --scale starts at column 22.
        for (const char* c = option.help; *c; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(helpColumn, ' ');
        }
        text += '\n';
    }
    // This part is written by hand and not drawn from a table, so a change to the settings file's
    // names or values has to be repeated here.
    return text +
           "\n"
           "These options hold for this run only. What you change while playing (volume, full screen,\n"
           "the window's size) is remembered in $XDG_CONFIG_HOME/tiltblox/settings, normally\n"
           "~/.config/tiltblox/settings, a commented text file that can also be edited by hand:\n"
           "volume = 0..100, fullscreen = on|off, window size = WIDTHxHEIGHT|auto,\n"
           "scale = sharp|integer|square, colours = MODE. Your own keys for play go there too:\n"
           "key left = a, key right = d, key drop = w, and key pause, key sound, key board, key quit;\n"
           "several keys a line, -NAME takes a key out of play (key left = a -left).\n";
}

std::string manualOptions() {
    // The equals sign form is explained once here, since the table has no place for it.
    std::string text =
        ".SH OPTIONS\n"
        "The options hold for one run; what you change while playing is remembered instead (see\n"
        ".BR SETTINGS ).\n"
        "An option may also be written with its value after an equals sign, as in\n"
        ".BR \\-\\-volume=40 .\n";
    for (const Option& option : options) {
        text += ".TP\n";
        // .BI sets its arguments by turns in bold and italic and joins them without a space, so
        // the blank goes inside the quotes: --scale becomes .BI \-\-scale " mode". An option
        // without a value needs only .B.
        if (option.manualValue)
            text += ".BI " + roffName(option.spelling) + " \" " + option.manualValue + "\"\n";
        else
            text += ".B " + roffName(option.spelling) + "\n";
        // Goes out unescaped, so a line of the paragraph that starts with a dot is a roff request.
        // That is why the table's strings break before each .B or .BR.
        text += std::string(option.manual) + "\n";
    }
    // The status named here has to agree with the one takeCommandLine() exits with for a mistake.
    return text +
           ".PP\n"
           "An unknown option or a bad value is named on standard error with the usage line, and the\n"
           "game ends with status 2 without opening a window.\n";
}

}  // namespace tiltblox::desktop
