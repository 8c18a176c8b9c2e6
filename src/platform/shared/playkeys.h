// playkeys.h - the player's own keys for play: which key moves the catcher, lets a caught
// block go, pauses, switches the sound, shows the score board or quits while the game plays.
// At every prompt and while initials are typed each key is itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shared/pckeys.h"

namespace tiltblox {

enum class PlayAction { left, right, drop, pause, sound, board, quit };
constexpr int playActionCount = 7;

// "left", "right", "drop", "pause", "sound", "board", "quit"; and back (false for another word).
const char* playActionName(PlayAction action);
bool playActionFromName(const std::string& name, PlayAction& action);

// What each key does while the game plays. A key the player has not named does what it
// always does (the arrows and keypad 4 and 6 move, space lets go, P, S, C and Q as ever).
struct PlayKeys {
    static constexpr int8_t itself = -1;
    static constexpr int8_t removed = -2;
    int8_t action[256];  // by PhysicalKey: itself, removed, or a PlayAction
    PlayKeys();
};

// Takes one setting line's keys for `action`: key names apart by blanks or commas, each
// giving the action to that key; a name after a minus ("-left") takes the key out of play
// altogether. Key names: the letters and digits, left, right, up, down, space, enter, tab,
// backspace, insert, delete, home, end, pageup, pagedown, kp0 to kp9, kpperiod, kpplus,
// kpminus, kpmultiply, kpdivide, kpenter, minus, equals, leftbracket, rightbracket,
// backslash, semicolon, apostrophe, grave, comma, period, slash. False, with the reason in
// `complaint` and `keys` as they were, when a name is unknown or a key already does something
// else: the whole line is then left out.
bool bindPlayKeys(PlayKeys& keys, PlayAction action, const std::string& names, std::string& complaint);

// The same for a line's action named by its word ("left"); an unknown action is complained of.
bool bindPlayKeyLine(PlayKeys& keys, const std::string& action, const std::string& names, std::string& complaint);

// The keys of a text of `ACTION = KEYS` lines (a leading "key " is allowed; blank lines and
// lines starting with # are skipped): each line taken as bindPlayKeyLine takes it, a line
// that is not taken complained of as "line N: ...".
PlayKeys playKeysFromText(const std::string& text, std::vector<std::string>& complaints);

// The key named (as above), or unknown; and the name of a key (empty for one without a name).
PhysicalKey playKeyNamed(const std::string& name);
std::string playKeyName(PhysicalKey key);

// What a key does while the game plays: PlayKeys::itself, PlayKeys::removed or a PlayAction.
// A key held with Ctrl, Alt or the logo key is always itself. `letter`: the lower-case letter
// the player's layout puts on the key ('a'..'z'), by which a letter key is found, else 0.
int playKeyAction(const PlayKeys& keys, PhysicalKey key, int letter, unsigned mods);
// The codes an action's own key gives (the arrows, the space bar, P, S, C and Q).
bool playActionPress(int action, KeyPress& press);

// The codes a key press gives while the game plays: the key's own (translatePcKey) when it is
// itself, the codes of the action's own key when the player gave it one; false when it gives
// nothing. A key held with Ctrl, Alt or the logo key is always itself. `letter` as for
// translatePcKey: a letter key is found by the letter the player's layout puts on it.
// `remapped` tells whether the press was another key's.
bool playKeyPress(const PlayKeys& keys, PhysicalKey key, int letter, unsigned mods, KeyPress& press, bool& remapped);

// The keys the player gave each action, as one line of at most `width` characters for the
// help card: " YOURS: A LEFT  D RIGHT  W DROP" (as many actions as fit); empty when the player
// gave none.
std::string playKeysSummary(const PlayKeys& keys, size_t width);

// The keys this run plays with (the settings file's, or the web page's).
void setActivePlayKeys(const PlayKeys& keys);
const PlayKeys& activePlayKeys();

}  // namespace tiltblox
