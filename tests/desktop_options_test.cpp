// desktop_options_test.cpp - the options and the window's keys as a player reads of them:
// --help, the manual page, the help card and the README tell of the same options and keys,
// and the command line takes every option it is told of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/commandline.h"
#include "desktop/options.h"

namespace tiltblox {
namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The lines of `text` from the line starting with `from` up to the next line starting with
// `to` (or the end).
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find("\n" + from);
    if (start == std::string::npos) return "";
    const size_t end = text.find("\n" + to, start + 1);
    return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Every "--name" the text speaks of (a roff minus sign counts as a hyphen).
std::set<std::string> optionsNamedIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> named;
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) named.insert(it->str());
    return named;
}

std::set<std::string> tableOptions() {
    std::set<std::string> spellings;
    for (const desktop::Option* o = desktop::optionsBegin(); o != desktop::optionsEnd(); ++o) spellings.insert(o->spelling);
    return spellings;
}

// Each key of the window's own, as the help card names them ("F9", "ALT+ENTER").
std::vector<std::string> windowKeyNames() {
    std::vector<std::string> names;
    for (const desktop::WindowKeyLine* k = desktop::windowKeysBegin(); k != desktop::windowKeysEnd(); ++k) {
        std::string keys = k->cardKeys;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t comma = keys.find(", ", at);
            names.push_back(keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            at = comma == std::string::npos ? comma : comma + 2;
        }
    }
    return names;
}

struct Place {
    const char* what;
    std::string text;
};

TEST(DesktopOptionsTest, EveryPlaceTellsOfTheSameOptions) {
    const std::string manual = fileText(TILTBLOX_BINARY_DIR "/manual/tiltblox.6");
    const std::string readme = fileText(TILTBLOX_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty()) << "no manual page was built";
    const Place places[] = {
        {"--help", desktop::helpText()},
        {"the manual's OPTIONS", section(manual, ".SH OPTIONS", ".SH ")},
        {"the manual's SYNOPSIS", section(manual, ".SH SYNOPSIS", ".SH ")},
        {"the README's options", section(readme, "### Options and settings", "An unknown option")},
    };
    const std::set<std::string> known = tableOptions();
    EXPECT_GE(known.size(), 8u);
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        ASSERT_FALSE(place.text.empty());
        const std::set<std::string> named = optionsNamedIn(place.text);
        for (const std::string& option : known) EXPECT_TRUE(named.count(option)) << option << " is not told of";
        for (const std::string& option : named) EXPECT_TRUE(known.count(option)) << option << " is no option";
    }
}

// What --help offers is what the command line takes: each option with a value after it or
// joined by '=', and without one when it takes none.
TEST(DesktopOptionsTest, EveryOptionToldOfIsTaken) {
    const std::map<std::string, std::string> goodValues = {
        {"--scale", "square"}, {"--volume", "40"}, {"--colours", "patterns"}, {"--data-dir", "somewhere"}, {"--watch", "3"}};
    const std::string help = desktop::helpText();
    const std::regex line(R"(\n  (--[a-z-]+)( ([A-Z]+))?)");
    int seen = 0;
    for (std::sregex_iterator it(help.begin(), help.end(), line), end; it != end; ++it, ++seen) {
        const std::string option = (*it)[1];
        const bool takesValue = (*it)[3].matched;
        SCOPED_TRACE(option);
        const auto good = goodValues.find(option);
        ASSERT_TRUE(!takesValue || good != goodValues.end()) << "the test knows no good value for " << option;
        const std::string value = takesValue ? good->second : "";
        std::vector<std::vector<std::string>> lines;
        if (takesValue)
            lines = {{option, value}, {option + "=" + value}};
        else
            lines = {{option}};
        for (const std::vector<std::string>& arguments : lines) {
            std::vector<const char*> argv{"tiltblox"};
            for (const std::string& a : arguments) argv.push_back(a.c_str());
            const desktop::CommandLine parsed = desktop::parseCommandLine(static_cast<int>(argv.size()), argv.data());
            EXPECT_NE(parsed.action, desktop::CommandLine::Action::mistake) << parsed.mistake;
        }
        if (!takesValue) {
            const std::string joined = option + "=1";
            const char* argv[] = {"tiltblox", joined.c_str()};
            EXPECT_EQ(desktop::parseCommandLine(2, argv).action, desktop::CommandLine::Action::mistake);
        }
    }
    EXPECT_EQ(seen, static_cast<int>(tableOptions().size())) << help;
}

// The help card, the manual page and the README name every key of the window's own, and the
// README's and the manual's lists of function and Alt keys hold no other.
TEST(DesktopOptionsTest, EveryPlaceTellsOfTheSameWindowKeys) {
    std::string card;
    for (const desktop::CardLine& line : desktop::helpCardLines()) {
        EXPECT_LE(line.text.size(), 48u) << line.text;
        card += line.text + "\n";
    }
    const std::string manual = fileText(TILTBLOX_BINARY_DIR "/manual/tiltblox.6");
    const std::string readme = fileText(TILTBLOX_SOURCE_DIR "/README.md");
    const Place places[] = {
        {"the help card", card},
        {"the manual's KEYS", section(manual, ".SH KEYS", ".PP")},
        {"the README's keys", section(readme, "| key | during play |", "Other screens")},
    };
    const std::vector<std::string> keys = windowKeyNames();
    EXPECT_GE(keys.size(), 6u);
    const std::regex windowKey(R"(\b(F[0-9]+|ALT\+ENTER)\b)");
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const std::string text = upper(place.text);
        ASSERT_FALSE(text.empty());
        std::set<std::string> named;
        for (std::sregex_iterator it(text.begin(), text.end(), windowKey), end; it != end; ++it) named.insert(it->str());
        for (const std::string& key : keys) EXPECT_TRUE(named.count(key)) << key << " is not told of";
        for (const std::string& key : named)
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key << " is no key of the window";
    }
}

// Each key the card names does what its line says, and no two keys do the same.
TEST(DesktopOptionsTest, EachKeyNamedDoesItsOwnThing) {
    std::set<desktop::WindowAction> done;
    int named = 0;
    for (const desktop::WindowKeyLine* k = desktop::windowKeysBegin(); k != desktop::windowKeysEnd(); ++k) {
        SCOPED_TRACE(k->cardKeys);
        const std::regex functionKey(R"(\bF([0-9]+)\b)");
        const std::string keys = k->cardKeys;
        int index = 0;
        for (std::sregex_iterator it(keys.begin(), keys.end(), functionKey), end; it != end; ++it, ++index) {
            const PhysicalKey key =
                static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + std::stoi((*it)[1]) - 1);
            ASSERT_LT(index, 2);
            EXPECT_EQ(k->keys[index], key) << it->str() << " is not the key of its place";
            const desktop::WindowAction action = desktop::windowActionOf(key);
            EXPECT_NE(action, desktop::WindowAction::none) << it->str() << " does nothing";
            EXPECT_TRUE(done.insert(action).second) << it->str() << " does what another key does";
            ++named;
        }
        if (index < 2) {
            EXPECT_EQ(k->keys[index], PhysicalKey::unknown) << "a key the card does not name";
        }
    }
    EXPECT_GE(named, 6);
    // The game's own keys are not the window's.
    for (const PhysicalKey key : {letterKey('p'), letterKey('q'), PhysicalKey::space, PhysicalKey::left, PhysicalKey::enter})
        EXPECT_EQ(desktop::windowActionOf(key), desktop::WindowAction::none);
}

}  // namespace
}  // namespace tiltblox
