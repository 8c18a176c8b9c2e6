// playkeys_test.cpp - the player's own keys: what a key press gives while the game plays and
// when it asks for something else, and how a line of key names is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"
#include "platform/shared/playkeys.h"

namespace tiltblox {
namespace {

// The PC's codes for the keys of play: the arrows' scan codes 75 and 77, the space bar and
// the letters P, S, C and Q as the BIOS gives them.
constexpr KeyPress leftArrow{0, 75};
constexpr KeyPress rightArrow{0, 77};
constexpr KeyPress spaceBar{' ', 0x39};
constexpr KeyPress letterP{'p', 0x19};
constexpr KeyPress letterC{'c', 0x2E};
constexpr KeyPress letterA{'a', 0x1E};
constexpr KeyPress letterW{'w', 0x11};

class PlayKeysTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
    void TearDown() override { setActivePlayKeys(PlayKeys{}); }

    static void bind(PlayKeys& keys, PlayAction action, const std::string& names) {
        std::string complaint;
        ASSERT_TRUE(bindPlayKeys(keys, action, names, complaint)) << names << ": " << complaint;
    }
    // The game polls, as it does while it plays; then nobody reads for a moment.
    static void gamePlays() {
        pollKey();
        ASSERT_EQ(keysWanted().want, KeyWant::play);
    }
    static void gameAsksNothing() {
        flushKeyboard();
        ASSERT_EQ(keysWanted().want, KeyWant::none);
    }
    // What one press of `key` puts into the keyboard buffer.
    static std::vector<KeyPress> pressGives(PhysicalKey key, int letter, unsigned mods) {
        Typematic held;
        typematicPress(held, key, letter, mods, 1000);
        std::vector<KeyPress> keys;
        while (keyboardWaiting() > 0) {
            const KeyWant before = keysWanted().want;
            keys.push_back(pollKey());
            if (before == KeyWant::none) flushKeyboard();  // pollKey asks for play: back as it was
        }
        return keys;
    }
};

std::string described(const std::vector<KeyPress>& keys) {
    std::string text;
    for (const KeyPress& k : keys) text += "(" + std::to_string(k.character) + "," + std::to_string(k.scan) + ")";
    return text.empty() ? "nothing" : text;
}

TEST_F(PlayKeysTest, ARemappedKeyActsOnlyWhileTheGamePlays) {
    PlayKeys keys;
    bind(keys, PlayAction::left, "a");
    bind(keys, PlayAction::right, "d");
    bind(keys, PlayAction::drop, "w");
    bind(keys, PlayAction::pause, "f -p");
    bind(keys, PlayAction::board, "kp0");
    setActivePlayKeys(keys);
    const PhysicalKey a = letterKey('a'), d = letterKey('d'), f = letterKey('f'), p = letterKey('p'),
                      q = letterKey('q'), w = letterKey('w');
    struct PressCase {
        const char* what;
        bool playing;
        PhysicalKey key;
        int letter;
        unsigned mods;
        std::vector<KeyPress> gives;
    };
    const PressCase cases[] = {
        {"A moves left in play", true, a, 'a', 0, {leftArrow}},
        {"D moves right in play", true, d, 'd', 0, {rightArrow}},
        {"W lets go in play", true, w, 'w', 0, {spaceBar}},
        {"F pauses in play", true, f, 'f', 0, {letterP}},
        {"keypad 0 shows the board", true, PhysicalKey::keypad0, 0, keyMod::numLock, {letterC}},
        {"P taken out of play", true, p, 'p', 0, {}},
        {"the arrows still move", true, PhysicalKey::left, 0, 0, {leftArrow}},
        {"the space bar still lets go", true, PhysicalKey::space, 0, 0, {spaceBar}},
        {"Shift+A still moves", true, a, 'a', keyMod::shift, {leftArrow}},
        {"Ctrl+A is itself", true, a, 'a', keyMod::ctrl, {KeyPress{1, 0x1E}}},
        {"a layout's A where Q is moves", true, q, 'a', 0, {leftArrow}},
        {"A is A at a prompt", false, a, 'a', 0, {letterA}},
        {"W is W at a prompt", false, w, 'w', 0, {letterW}},
        {"P is P at a prompt", false, p, 'p', 0, {letterP}},
        {"Shift+A is capital A at a prompt", false, a, 'a', keyMod::shift, {KeyPress{'A', 0x1E}}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.playing)
            gamePlays();
        else
            gameAsksNothing();
        const std::vector<KeyPress> got = pressGives(c.key, c.letter, c.mods);
        ASSERT_EQ(got.size(), c.gives.size()) << described(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].character, c.gives[i].character) << described(got);
            EXPECT_EQ(got[i].scan, c.gives[i].scan) << described(got);
        }
    }
}

// With no keys of the player's own every key gives what it always gave, in play or not.
TEST_F(PlayKeysTest, WithoutOwnKeysEveryKeyIsItself) {
    setActivePlayKeys(PlayKeys{});
    for (int k = 0; k < 256; ++k) {
        const PhysicalKey key = static_cast<PhysicalKey>(k);
        for (unsigned mods : {0u, keyMod::shift, keyMod::numLock}) {
            KeyPress own{-1, -1};
            const bool gives = translatePcKey(key, 0, mods, own);
            KeyPress played{-1, -1};
            bool remapped = true;
            EXPECT_EQ(playKeyPress(PlayKeys{}, key, 0, mods, played, remapped), gives) << k;
            EXPECT_FALSE(remapped) << k;
            if (gives) {
                EXPECT_TRUE(played.character == own.character && played.scan == own.scan) << k;
            }
        }
    }
}

// A remapped key held down repeats as its action while the game plays, and stops once the
// game asks for something else; a key that is itself repeats on as ever.
TEST_F(PlayKeysTest, AHeldRemappedKeyStopsRepeatingWhenPlayEnds) {
    PlayKeys keys;
    bind(keys, PlayAction::left, "a");
    setActivePlayKeys(keys);
    for (const bool remapped : {true, false}) {
        SCOPED_TRACE(remapped ? "A, moving left" : "the left arrow");
        gamePlays();
        Typematic held;
        ASSERT_TRUE(typematicPress(held, remapped ? letterKey('a') : PhysicalKey::left, remapped ? 'a' : 0, 0, 1000));
        typematicRepeat(held, 1000 + typematicDelay);
        ASSERT_EQ(keyboardWaiting(), 2);
        EXPECT_EQ(pollKey().scan, leftArrow.scan);
        EXPECT_EQ(pollKey().scan, leftArrow.scan);
        gameAsksNothing();
        typematicRepeat(held, 1000 + typematicDelay + 5 * typematicPeriod);
        EXPECT_EQ(keyboardWaiting(), remapped ? 0 : 5);
    }
}

TEST_F(PlayKeysTest, KeyNamesAreTheKeysTheySay) {
    struct NameCase {
        const char* name;
        PhysicalKey key;
    };
    const NameCase cases[] = {
        {"a", letterKey('a')}, {"Z", letterKey('z')}, {"1", PhysicalKey::digit1}, {"0", PhysicalKey::digit0},
        {"left", PhysicalKey::left}, {"RIGHT", PhysicalKey::right}, {"space", PhysicalKey::space},
        {"kp4", static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::keypad1) + 3)}, {"kp0", PhysicalKey::keypad0},
        {"enter", PhysicalKey::enter}, {"comma", PhysicalKey::comma}, {"kpenter", PhysicalKey::keypadEnter},
        {"f1", PhysicalKey::unknown}, {"aa", PhysicalKey::unknown}, {"", PhysicalKey::unknown},
        {"kp", PhysicalKey::unknown}, {"-", PhysicalKey::unknown},
    };
    for (const NameCase& c : cases) EXPECT_EQ(playKeyNamed(c.name), c.key) << c.name;
}

// The page's keys panel hands over lines as the settings file has them: each line is taken or
// named by its number, and a line named is left out whole.
TEST_F(PlayKeysTest, LinesOfKeysAreTakenOrNamedByNumber) {
    struct TextCase {
        const char* text;
        std::vector<std::string> complaints;  // the start of each, in order
        PhysicalKey key;                      // a key to look at afterwards
        int8_t action;                        // and what it does
    };
    const TextCase cases[] = {
        {"left = a\nright = d\n", {}, letterKey('d'), static_cast<int8_t>(PlayAction::right)},
        {"key left = a", {}, letterKey('a'), static_cast<int8_t>(PlayAction::left)},
        {"# mine\n\n  drop = w  \r\n", {}, letterKey('w'), static_cast<int8_t>(PlayAction::drop)},
        {"left = a\nsound = a\n", {"line 2: the key \"a\" already does left"}, letterKey('a'),
         static_cast<int8_t>(PlayAction::left)},
        {"board = nokey c\nquit = q", {"line 1: unknown key \"nokey\""}, letterKey('c'), PlayKeys::itself},
        {"jump = j\nleft\n", {"line 1: unknown action \"jump\"", "line 2: not ACTION = KEYS"}, letterKey('j'),
         PlayKeys::itself},
        {"", {}, PhysicalKey::left, PlayKeys::itself},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> complaints;
        const PlayKeys keys = playKeysFromText(c.text, complaints);
        ASSERT_EQ(complaints.size(), c.complaints.size());
        for (size_t i = 0; i < complaints.size(); ++i) EXPECT_EQ(complaints[i].rfind(c.complaints[i], 0), 0u) << complaints[i];
        EXPECT_EQ(keys.action[static_cast<int>(c.key)], c.action);
    }
}

// The help card's line of the player's own keys: the keys each action was given, as many
// actions as the width holds, whole.
TEST_F(PlayKeysTest, TheCardNamesThePlayersOwnKeys) {
    struct SummaryCase {
        std::vector<std::pair<PlayAction, const char*>> given;
        const char* line;
    };
    const SummaryCase cases[] = {
        {{}, ""},
        {{{PlayAction::left, "a"}, {PlayAction::right, "d"}, {PlayAction::drop, "w"}}, " YOURS: A LEFT  D RIGHT  W DROP"},
        {{{PlayAction::left, "a j"}}, " YOURS: A,J LEFT"},
        {{{PlayAction::left, "-left -kp4"}}, ""},
        {{{PlayAction::quit, "kp0 x"}, {PlayAction::sound, "kpenter"}}, " YOURS: KPENTER SOUND  X,KP0 QUIT"},
        {{{PlayAction::left, "a"}, {PlayAction::right, "d"}, {PlayAction::drop, "w"}, {PlayAction::pause, "f"},
          {PlayAction::sound, "m"}, {PlayAction::board, "b"}},
         " YOURS: A LEFT  D RIGHT  W DROP  F PAUSE"},  // and M SOUND would go past 48
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.line);
        PlayKeys keys;
        std::string complaint;
        for (const auto& [action, names] : c.given) bindPlayKeys(keys, action, names, complaint);
        const std::string line = playKeysSummary(keys, 48);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(line.size(), 48u);
    }
}

}  // namespace
}  // namespace tiltblox
