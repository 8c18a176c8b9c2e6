// desktop_settings_test.cpp - the desktop settings file: what it says, what is written back, and
// a damaged file, a missing folder or one that cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "persist_testkit.h"
#include "special_files.h"
#include "support/configfolder.h"
#include "support/wholefile.h"
#include "desktop/settings.h"

// The tables give the settings they are about and leave the others (colours, keys) at their
// defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;
using desktop::ScaleMode;
using desktop::Settings;

bool sameKeys(const PlayKeys& a, const PlayKeys& b) {
    return std::equal(std::begin(a.action), std::end(a.action), std::begin(b.action));
}

bool same(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.fullScreen == b.fullScreen && a.windowWidth == b.windowWidth &&
           a.windowHeight == b.windowHeight && a.scale == b.scale && a.colours == b.colours &&
           sameKeys(a.keys, b.keys) && a.record == b.record && a.keep == b.keep;
}

std::string describe(const Settings& s) {
    std::ostringstream out;
    out << "volume " << s.volume << ", full screen " << s.fullScreen << ", window " << s.windowWidth << "x"
        << s.windowHeight << ", scale " << desktop::scaleModeName(s.scale) << ", colours " << colourModeName(s.colours) << ", record "
        << s.record << ", keep " << s.keep;
    return out.str();
}

TEST(DesktopSettingsTest, WrittenSettingsReadBackTheSame) {
    const Settings cases[] = {
        Settings{},
        Settings{0, true, 1152, 864, ScaleMode::integer},
        Settings{100, false, 320, 240, ScaleMode::square},
        Settings{37, true, 0, 0, ScaleMode::sharp},
        Settings{1, false, 16384, 16384, ScaleMode::integer},
        [] {
            Settings s;
            s.record = false;
            s.keep = 1;
            return s;
        }(),
        [] {
            Settings s;
            s.keep = 100000;
            return s;
        }(),
    };
    for (const Settings& settings : cases) {
        const std::string text = desktop::settingsText("", settings);
        std::vector<std::string> complaints;
        const Settings back = desktop::parseSettings(text, complaints);
        EXPECT_TRUE(same(back, settings)) << describe(settings) << " came back as " << describe(back) << "\n" << text;
        EXPECT_TRUE(complaints.empty()) << complaints.front();
        // Rewriting its own text changes nothing.
        EXPECT_EQ(desktop::settingsText(text, settings), text);
    }
    EXPECT_NE(desktop::settingsText("", Settings{}).find("# "), std::string::npos) << "the file explains itself";
}

struct LineCase {
    const char* line;
    const char* complaint;  // a part of the complaint, or nullptr for a good line
    Settings expected;      // what the line gives, over the defaults
};

TEST(DesktopSettingsTest, EachLineIsTakenOrReportedAndIgnored) {
    const Settings defaults;
    const auto with = [&](auto change) {
        Settings s = defaults;
        change(s);
        return s;
    };
    const LineCase cases[] = {
        {"volume = 40", nullptr, with([](Settings& s) { s.volume = 40; })},
        {"  VOLUME=0  ", nullptr, with([](Settings& s) { s.volume = 0; })},
        {"volume = 101", "bad value for volume", defaults},
        {"volume = -5", "bad value for volume", defaults},
        {"volume = 40%", "bad value for volume", defaults},
        {"volume =", "bad value for volume", defaults},
        {"fullscreen = on", nullptr, with([](Settings& s) { s.fullScreen = true; })},
        {"fullscreen = No", nullptr, defaults},
        {"fullscreen = maybe", "bad value for fullscreen", defaults},
        {"window size = 1024x768", nullptr, with([](Settings& s) { s.windowWidth = 1024, s.windowHeight = 768; })},
        {"Window\t Size=640x480", nullptr, with([](Settings& s) { s.windowWidth = 640, s.windowHeight = 480; })},
        {"window size = 800", "bad value for window size", defaults},
        {"windowsize = 800x600", "unknown setting \"windowsize\"", defaults},
        // Files written before the size had its own name say just "window".
        {"window = 800x600", nullptr, with([](Settings& s) { s.windowWidth = 800, s.windowHeight = 600; })},
        {"window = 800 X 600", nullptr, with([](Settings& s) { s.windowWidth = 800, s.windowHeight = 600; })},
        {"window = auto", nullptr, defaults},
        {"window = 100x100", "bad value for window", defaults},
        {"window = 99999x600", "bad value for window", defaults},
        {"window = 800", "bad value for window", defaults},
        {"window = 800x600x2", "bad value for window", defaults},
        {"scale = integer", nullptr, with([](Settings& s) { s.scale = ScaleMode::integer; })},
        {"scale = SQUARE", nullptr, with([](Settings& s) { s.scale = ScaleMode::square; })},
        {"scale = blurry", "bad value for scale", defaults},
        {"colours = patterns", nullptr, with([](Settings& s) { s.colours = ColourMode::patterns; })},
        {"colours = Deuteranopia", nullptr, with([](Settings& s) { s.colours = ColourMode::deuteranopia; })},
        {"colours = tritanopia", nullptr, with([](Settings& s) { s.colours = ColourMode::tritanopia; })},
        {"colours = protanopia", nullptr, with([](Settings& s) { s.colours = ColourMode::protanopia; })},
        {"colours = standard", nullptr, defaults},
        {"colours = greyscale", "bad value for colours", defaults},
        {"record = off", nullptr, with([](Settings& s) { s.record = false; })},
        {"Record = ON", nullptr, defaults},
        {"record = sometimes", "bad value for record", defaults},
        {"keep = 7", nullptr, with([](Settings& s) { s.keep = 7; })},
        {"keep = 100000", nullptr, with([](Settings& s) { s.keep = 100000; })},
        {"keep = 0", "bad value for keep", defaults},
        {"keep = 100001", "bad value for keep", defaults},
        {"keep = -3", "bad value for keep", defaults},
        {"keep = all", "bad value for keep", defaults},
        {"colour = red", "unknown setting \"colour\"", defaults},
        {"just some words", "not NAME = VALUE", defaults},
        {"\xff\xfe\x01 = \x80", "unknown setting", defaults},
        {"# volume = 5", nullptr, defaults},
        {"   ", nullptr, defaults},
    };
    for (const LineCase& c : cases) {
        // The line among good ones: it never spoils the lines around it.
        const std::string text = std::string("scale = square\r\n") + c.line + "\r\nfullscreen = yes\n";
        std::vector<std::string> complaints;
        const Settings got = desktop::parseSettings(text, complaints);
        Settings expected = c.expected;
        expected.scale = expected.scale == ScaleMode::sharp ? ScaleMode::square : expected.scale;
        expected.fullScreen = true;
        EXPECT_TRUE(same(got, expected)) << "\"" << c.line << "\" gave " << describe(got);
        if (c.complaint) {
            ASSERT_EQ(complaints.size(), 1u) << c.line;
            EXPECT_NE(complaints[0].find("line 2: "), std::string::npos) << complaints[0];
            EXPECT_NE(complaints[0].find(c.complaint), std::string::npos) << complaints[0];
        } else {
            EXPECT_TRUE(complaints.empty()) << c.line << ": " << complaints.front();
        }
    }
}

// The player's own keys: each `key ACTION = KEYS` line gives its keys the action; a line that
// names an unknown action or key, or gives a key a second action, is named and left out whole.
TEST(DesktopSettingsTest, KeyLinesGiveThePlayersOwnKeys) {
    constexpr int8_t left = static_cast<int8_t>(PlayAction::left);
    constexpr int8_t right = static_cast<int8_t>(PlayAction::right);
    constexpr int8_t drop = static_cast<int8_t>(PlayAction::drop);
    constexpr int8_t itself = PlayKeys::itself;
    constexpr int8_t removed = PlayKeys::removed;
    struct Bound {
        PhysicalKey key;
        int8_t action;
    };
    struct KeyCase {
        const char* text;
        std::vector<Bound> bound;   // keys and what they do afterwards
        const char* complaint;      // a part of the one complaint, or nullptr for none
    };
    const PhysicalKey a = letterKey('a'), d = letterKey('d'), j = letterKey('j'), w = letterKey('w');
    const KeyCase cases[] = {
        {"key left = a\nkey right = d\nkey drop = w\n", {{a, left}, {d, right}, {w, drop}, {PhysicalKey::left, itself}},
         nullptr},
        {"key left = a, j\n", {{a, left}, {j, left}}, nullptr},
        {"KEY  Left = A\n", {{a, left}}, nullptr},
        {"key left = a\nkey left = a\n", {{a, left}}, nullptr},
        {"key left = a\nkey right = a\n", {{a, left}}, "line 2: the key \"a\" already does left"},
        {"key left = a\nkey right = d a\n", {{a, left}, {d, itself}}, "already does left"},
        {"key left = a -left -kp4\n", {{a, left}, {PhysicalKey::left, removed}, {PhysicalKey::keypad1 , itself},
                                       {static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::keypad1) + 3), removed}},
         nullptr},
        {"key drop = -space\nkey drop = space\n", {{PhysicalKey::space, removed}}, "is taken out of play"},
        {"key jump = a\n", {{a, itself}}, "unknown action \"jump\""},
        {"key left = aa d\n", {{a, itself}, {d, itself}}, "unknown key \"aa\""},
        {"key left =\n", {}, "no key named for left"},
        {"key pause = f\nkey sound = m\nkey board = b\nkey quit = x kpenter\n",
         {{letterKey('f'), static_cast<int8_t>(PlayAction::pause)}, {letterKey('m'), static_cast<int8_t>(PlayAction::sound)},
          {letterKey('b'), static_cast<int8_t>(PlayAction::board)}, {letterKey('x'), static_cast<int8_t>(PlayAction::quit)},
          {PhysicalKey::keypadEnter, static_cast<int8_t>(PlayAction::quit)}},
         nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> complaints;
        const Settings got = desktop::parseSettings(c.text, complaints);
        for (const Bound& b : c.bound) EXPECT_EQ(got.keys.action[static_cast<int>(b.key)], b.action) << static_cast<int>(b.key);
        if (c.complaint) {
            ASSERT_EQ(complaints.size(), 1u);
            EXPECT_NE(complaints[0].find(c.complaint), std::string::npos) << complaints[0];
        } else {
            EXPECT_TRUE(complaints.empty()) << complaints.front();
        }
        // The game never rewrites them: the player's lines stay as they were.
        Settings changed = got;
        changed.volume = 30;
        const std::string rewritten = desktop::settingsText(c.text, changed);
        EXPECT_EQ(rewritten.rfind(c.text, 0), 0u) << rewritten;
        EXPECT_TRUE(sameKeys(desktop::parseSettings(rewritten, complaints).keys, got.keys));
    }
}

TEST(DesktopSettingsTest, RewritingKeepsThePlayersOwnLines) {
    const std::string previous =
        "# my settings\n"
        "volume = 20   \n"
        "colour = red\n"
        "\n"
        "scale=integer\n"
        "volume = 30\n";
    Settings settings;
    settings.volume = 75;
    settings.scale = ScaleMode::square;
    const std::string text = desktop::settingsText(previous, settings);
    std::vector<std::string> complaints;
    EXPECT_TRUE(same(desktop::parseSettings(text, complaints), settings)) << text;
    EXPECT_EQ(text.find("# my settings\nvolume = 75\ncolour = red\n\nscale = square\nvolume = 75\n"), 0u) << text;
    EXPECT_NE(text.find("fullscreen = off"), std::string::npos) << text;
    EXPECT_NE(text.find("window size = auto"), std::string::npos) << text;

    // A size under its former name is rewritten under its own, in its place.
    Settings sized;
    sized.windowWidth = 900;
    sized.windowHeight = 700;
    EXPECT_EQ(desktop::settingsText("# mine\nwindow = 800x600\nvolume = 100\n", sized).find(
                  "# mine\nwindow size = 900x700\nvolume = 100\n"),
              0u);
}

TEST(DesktopSettingsTest, TheFileLiesInTheConfigFolder) {
    struct PathCase {
        const char* config;  // XDG_CONFIG_HOME, nullptr for unset
        const char* home;    // HOME, likewise
        const char* path;
    };
    const PathCase cases[] = {
        {"/cfg", "/home/p", "/cfg/tiltblox/settings"},
        {nullptr, "/home/p", "/home/p/.config/tiltblox/settings"},
        {"", "/home/p", "/home/p/.config/tiltblox/settings"},
        {"relative/cfg", "/home/p", "/home/p/.config/tiltblox/settings"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const PathCase& c : cases) {
        c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(desktop::settingsPath(), c.path) << (c.config ? c.config : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
    oldConfig.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    oldHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", oldHome.c_str(), 1);
}

// ---------------------------------------------------------------- the file of a run

using test::readWhole;

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty()) << "no temporary folder";
        scratch.useInThisProcess();
        home = scratch.path;
        file = scratch.settingsFile;
    }
    void TearDown() override {
        [[maybe_unused]] int back = ::chdir("/");
        desktop::loadSettings({});
    }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Loads the settings with the given command line; returns what went to stderr.
    std::string load(const desktop::SettingsOverride& commandLine = {}) {
        ::testing::internal::CaptureStderr();
        desktop::loadSettings(commandLine);
        return ::testing::internal::GetCapturedStderr();
    }
    test::ConfigFolder scratch{"settings"};
    fs::path home;  // the folder's own path
    fs::path file;  // the settings file in it
};

TEST_F(SettingsFileTest, NothingIsWrittenUntilThePlayerChangesSomething) {
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(desktop::activeSettings(), Settings{}));
    desktop::writeChangedSettings();
    EXPECT_FALSE(fs::exists(home / "config")) << "no folder made for nothing";

    // The missing folders are made at the first change.
    desktop::changeVolume(60);
    EXPECT_EQ(desktop::activeVolume(), 60);
    std::vector<std::string> complaints;
    EXPECT_EQ(desktop::parseSettings(readWhole(file), complaints).volume, 60);

    // The window size waits for the end of the run; the next run starts as this one was left.
    desktop::changeWindowSize(900, 700);
    desktop::changeWindowSize(1000, 750);
    EXPECT_EQ(desktop::parseSettings(readWhole(file), complaints).windowWidth, 0);
    desktop::writeChangedSettings();
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(desktop::activeSettings(), (Settings{60, false, 1000, 750, ScaleMode::sharp})))
        << describe(desktop::activeSettings());
}

TEST_F(SettingsFileTest, TheCommandLineLastsOneRunAndStaysOutOfTheFile) {
    writeFile("volume = 40\nscale = integer\n");
    EXPECT_EQ(load({80, true, ScaleMode::square}), "");
    EXPECT_TRUE(same(desktop::activeSettings(), (Settings{80, true, 0, 0, ScaleMode::square})))
        << describe(desktop::activeSettings());
    EXPECT_EQ(desktop::activeVolume(), 80);

    // Changing another setting writes that one only.
    desktop::changeFullScreen(false);
    std::vector<std::string> complaints;
    const Settings written = desktop::parseSettings(readWhole(file), complaints);
    EXPECT_TRUE(same(written, (Settings{40, false, 0, 0, ScaleMode::integer}))) << readWhole(file);
    EXPECT_EQ(desktop::activeSettings().volume, 80);
    EXPECT_EQ(desktop::activeSettings().scale, ScaleMode::square);
}

// Whatever the player changes, that setting alone is written: what the command line set for
// this run (volume, full screen, scale, colours) never reaches the file, whichever change writes it,
// and the next start without options finds the file's settings with the change.
TEST_F(SettingsFileTest, TheCommandLineIsNeverWrittenWhateverThePlayerChanges) {
    const std::string before =
        "# mine\nvolume = 40\nfullscreen = off\nwindow = 800x600\nscale = integer\ncolours = patterns\n";
    const desktop::SettingsOverride commandLine{70, true, ScaleMode::square, ColourMode::tritanopia};
    constexpr ColourMode patterns = ColourMode::patterns;
    constexpr ColourMode tritanopia = ColourMode::tritanopia;
    struct ChangeCase {
        const char* what;
        void (*change)();
        Settings written;  // what the file then says
        Settings active;   // what this run then uses
    };
    const ChangeCase cases[] = {
        {"the volume", [] { desktop::changeVolume(20); },
         {20, false, 800, 600, ScaleMode::integer, patterns}, {20, true, 800, 600, ScaleMode::square, tritanopia}},
        {"full screen off", [] { desktop::changeFullScreen(false); },
         {40, false, 800, 600, ScaleMode::integer, patterns}, {70, false, 800, 600, ScaleMode::square, tritanopia}},
        {"full screen off and on again", [] { desktop::changeFullScreen(false), desktop::changeFullScreen(true); },
         {40, true, 800, 600, ScaleMode::integer, patterns}, {70, true, 800, 600, ScaleMode::square, tritanopia}},
        {"the window's size", [] { desktop::changeWindowSize(1000, 750); },
         {40, false, 1000, 750, ScaleMode::integer, patterns}, {70, true, 1000, 750, ScaleMode::square, tritanopia}},
        {"the scale", [] { desktop::changeScaleMode(ScaleMode::sharp); },
         {40, false, 800, 600, ScaleMode::sharp, patterns}, {70, true, 800, 600, ScaleMode::sharp, tritanopia}},
        {"the colours", [] { desktop::changeColourMode(ColourMode::deuteranopia); },
         {40, false, 800, 600, ScaleMode::integer, ColourMode::deuteranopia},
         {70, true, 800, 600, ScaleMode::square, ColourMode::deuteranopia}},
        {"everything", [] {
             desktop::changeWindowSize(1024, 768);
             desktop::changeScaleMode(ScaleMode::integer);
             desktop::changeVolume(90);
             desktop::changeColourMode(ColourMode::standard);
             desktop::changeFullScreen(false);
         },
         {90, false, 1024, 768, ScaleMode::integer, ColourMode::standard},
         {90, false, 1024, 768, ScaleMode::integer, ColourMode::standard}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(before);
        EXPECT_EQ(load(commandLine), "");
        EXPECT_TRUE(same(desktop::activeSettings(), (Settings{70, true, 800, 600, ScaleMode::square, tritanopia})))
            << describe(desktop::activeSettings());
        c.change();
        desktop::writeChangedSettings();  // as at the end of the run
        const std::string text = readWhole(file);
        std::vector<std::string> complaints;
        const Settings written = desktop::parseSettings(text, complaints);
        EXPECT_TRUE(same(written, c.written)) << "the file says " << describe(written) << ":\n" << text;
        EXPECT_TRUE(complaints.empty()) << text;
        EXPECT_EQ(text.rfind("# mine\n", 0), 0u) << text;
        EXPECT_TRUE(same(desktop::activeSettings(), c.active)) << "this run uses " << describe(desktop::activeSettings());
        EXPECT_EQ(desktop::activeVolume(), c.active.volume);
        // The next start, without options, finds it so.
        EXPECT_EQ(load(), "");
        EXPECT_TRUE(same(desktop::activeSettings(), c.written)) << describe(desktop::activeSettings());
    }
    // No change at all: the file stays as it was, byte for byte.
    writeFile(before);
    EXPECT_EQ(load(commandLine), "");
    desktop::writeChangedSettings();
    EXPECT_EQ(readWhole(file), before);
}

TEST_F(SettingsFileTest, DamagedLinesAreReportedOnceAndTheRestIsTaken) {
    writeFile("volume = loud\nscale = square\nsize = big\n\x01\x02\x03\n");
    const std::string said = load();
    EXPECT_EQ(desktop::activeSettings().scale, ScaleMode::square);
    EXPECT_EQ(desktop::activeSettings().volume, 100);
    std::istringstream lines(said);
    std::string line;
    std::vector<std::string> reported;
    while (std::getline(lines, line)) reported.push_back(line);
    ASSERT_EQ(reported.size(), 3u) << said;
    EXPECT_NE(reported[0].find("line 1"), std::string::npos) << said;
    EXPECT_NE(reported[1].find("line 3"), std::string::npos) << said;
    EXPECT_NE(reported[2].find("line 4"), std::string::npos) << said;
    for (const std::string& each : reported) EXPECT_NE(each.find(file.string()), std::string::npos) << each;

    // A file of nothing but rubbish is reported in a few lines, not thousands.
    std::string rubbish;
    for (int i = 0; i < 5000; ++i) rubbish += "rubbish\n";
    writeFile(rubbish);
    const std::string many = load();
    EXPECT_LT(std::count(many.begin(), many.end(), '\n'), 20) << many.substr(0, 400);
    EXPECT_TRUE(same(desktop::activeSettings(), Settings{}));
}

TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
    struct Obstacle {
        const char* what;
        bool readOnly;  // a read-only folder, else a plain file where the folder should be
    };
    for (const Obstacle obstacle : {Obstacle{"a file in the folder's place", false},
                                    Obstacle{"a read-only folder", true}}) {
        SCOPED_TRACE(obstacle.what);
        fs::remove_all(home / "config");
        std::unique_ptr<persisttest::ReadOnlyFolder> readOnly;
        if (obstacle.readOnly) {
            writeFile("volume = 30\n");
            readOnly = std::make_unique<persisttest::ReadOnlyFolder>(file.parent_path().string());
            if (!readOnly->ready) {
                std::cout << "skipped: cannot make the folder read-only here: " << readOnly->why << "\n";
                continue;
            }
        } else {
            fs::create_directories(home / "config");
            std::ofstream(home / "config" / "tiltblox") << "not a folder\n";
        }
        EXPECT_EQ(load(), "");
        EXPECT_EQ(desktop::activeVolume(), obstacle.readOnly ? 30 : 100);

        ::testing::internal::CaptureStderr();
        desktop::changeVolume(10);
        desktop::changeFullScreen(true);
        desktop::changeScaleMode(ScaleMode::integer);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("cannot write the settings"), std::string::npos) << said;
        // The changes hold for the rest of the run all the same.
        EXPECT_EQ(desktop::activeVolume(), 10);
        EXPECT_TRUE(desktop::activeSettings().fullScreen);
        EXPECT_EQ(desktop::activeSettings().scale, ScaleMode::integer);
        if (obstacle.readOnly) {
            EXPECT_EQ(readWhole(file), "volume = 30\n");
        }
        readOnly.reset();
    }
}

// ---------------------------------------------------------------- hostile settings files

// What stands at a name, as far as a test can tell it was left alone: its kind and mode, and
// for a plain file its size and the start of its bytes.
std::string fingerprint(const fs::path& path) {
    std::string what = specialtest::whatIsAt(path.string());
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        what += " size " + std::to_string(info.st_size) + " inode " + std::to_string(info.st_ino);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char start[256];
            const ssize_t got = ::read(fd, start, sizeof start);
            if (got > 0) what += " bytes " + std::string(start, static_cast<size_t>(got));
            ::close(fd);
        }
    }
    return what;
}

struct UnreadableCase {
    const char* what;
    const char* reason;  // a part of the reason the game gives
    // Makes the obstacle for a settings file at `file` (its folder exists); "" when done, else
    // why the case cannot be made here.
    std::function<std::string(const fs::path& file)> make;
    bool asOrdinaryUser = false;  // permissions hold only for a user who is not root
};

std::string inFolderOf(const fs::path& file, specialtest::Kind kind) {
    const fs::path old = fs::current_path();
    fs::current_path(file.parent_path());
    const std::string why = specialtest::makeSpecial(kind, file.filename().string(), "volume = 20\n");
    fs::current_path(old);
    return why;
}

std::string plainFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return fs::exists(file) ? "" : "cannot write the file";
}

// A settings file that is there but cannot be read, whatever it is: the game says in one
// line what stands there and plays with the defaults; the player's changes then last for
// the run and the thing at the name is never written over.
TEST_F(SettingsFileTest, WhatCannotBeReadIsNamedAndNeverWritten) {
    using specialtest::Kind;
    const std::string notes = "# my notes\nvolume = 20\nscale = integer\n";
    const UnreadableCase cases[] = {
        {"a link loop", "symbolic links", [](const fs::path& f) { return inFolderOf(f, Kind::linkLoop); }},
        {"a FIFO", "a FIFO", [](const fs::path& f) { return inFolderOf(f, Kind::fifo); }},
        {"a link to a FIFO", "a FIFO", [](const fs::path& f) { return inFolderOf(f, Kind::linkToFifo); }},
        {"a folder", "a folder", [](const fs::path& f) { return inFolderOf(f, Kind::folder); }},
        {"a socket", "a socket", [](const fs::path& f) { return inFolderOf(f, Kind::socket); }},
        {"a device", "a device",
         [](const fs::path& f) {
             if (::geteuid() != 0) return std::string("making a device needs root");
             return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? std::string() : std::string("mknod failed");
         }},
        {"a file over 64 KiB", "larger than",
         [&](const fs::path& f) { return plainFile(f, notes + std::string(85000, '#') + "\n"); }},
        {"an 8 GiB sparse file", "larger than",
         [&](const fs::path& f) {
             const std::string why = plainFile(f, notes);
             return why.empty() && ::truncate(f.c_str(), 8LL << 30) != 0 ? "cannot make a sparse file" : why;
         }},
        {"a file nobody may read", "Permission denied",
         [&](const fs::path& f) {
             const std::string why = plainFile(f, notes);
             return why.empty() && ::chmod(f.c_str(), 0) != 0 ? "no chmod" : why;
         },
         true},
        {"a folder that cannot be searched", "Permission denied",
         [&](const fs::path& f) {
             const std::string why = plainFile(f, notes);
             return why.empty() && ::chmod(f.parent_path().c_str(), 0) != 0 ? "no chmod" : why;
         },
         true},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / "config");
        fs::create_directories(file.parent_path());
        ::chmod((home / "config").c_str(), 0777);
        ::chmod(file.parent_path().c_str(), 0777);  // anyone may write there: only the game's care keeps it
        const std::string why = c.make(file);
        if (!why.empty()) {
            std::cout << "skipped " << c.what << ": " << why << "\n";
            continue;
        }
        ::chmod(home.c_str(), 0777);
        // Looked at as it is looked at afterwards, with its folder searchable (a folder that
        // cannot be searched hides what is in it from its owner too).
        struct stat folderInfo {};
        ::stat(file.parent_path().c_str(), &folderInfo);
        ::chmod(file.parent_path().c_str(), 0777);
        const std::string before = fingerprint(file);
        ::chmod(file.parent_path().c_str(), folderInfo.st_mode & 07777);
        const std::string fault = specialtest::inGuardedChild(home.string(), [&]() -> std::string {
            if (c.asOrdinaryUser && ::geteuid() == 0) return "still root";
            const std::string said = load();
            std::string problems;
            if (std::count(said.begin(), said.end(), '\n') != 1 || said.find("cannot read the settings") == std::string::npos ||
                said.find(c.reason) == std::string::npos || said.find("playing with the defaults") == std::string::npos)
                problems += "the start said: " + said + "\n";
            if (!same(desktop::activeSettings(), Settings{})) problems += "not the defaults: " + describe(desktop::activeSettings()) + "\n";
            ::testing::internal::CaptureStderr();
            desktop::changeVolume(55);
            desktop::changeFullScreen(true);
            desktop::changeScaleMode(ScaleMode::square);
            desktop::changeWindowSize(800, 600);
            desktop::writeChangedSettings();
            const std::string changes = ::testing::internal::GetCapturedStderr();
            if (std::count(changes.begin(), changes.end(), '\n') != 1 || changes.find("cannot write the settings") == std::string::npos)
                problems += "the changes said: " + changes + "\n";
            if (desktop::activeVolume() != 55 || !desktop::activeSettings().fullScreen) problems += "the changes did not hold\n";
            return problems;
        });
        ::chmod(file.parent_path().c_str(), 0777);
        EXPECT_EQ(fault, "");
        EXPECT_EQ(fingerprint(file), before) << "the thing at the settings name was written over";
    }
}

// An XDG_CONFIG_HOME too long for a file name: said once, and the game plays.
TEST_F(SettingsFileTest, AConfigFolderNameTooLongForTheSystemIsSaidAndPlayGoesOn) {
    for (size_t length : {size_t{4097}, size_t{70000}}) {
        SCOPED_TRACE(length);
        std::string config = home.string() + "/";
        while (config.size() < length) config += "a/";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::string fault = specialtest::inGuardedChild(home.string(), [&]() -> std::string {
            const std::string said = load();
            if (said.find("cannot read the settings") == std::string::npos || said.find("File name too long") == std::string::npos ||
                std::count(said.begin(), said.end(), '\n') != 1 || said.size() > 400)
                return "the start said: " + said.substr(0, 400);
            desktop::changeVolume(30);
            return desktop::activeVolume() == 30 ? "" : "the volume did not change";
        });
        EXPECT_EQ(fault, "");
    }
}

// Two copies of the game at once, each changing its own setting: neither writes back the
// other's old value, and the player's own lines stay.
TEST_F(SettingsFileTest, TwoCopiesKeepEachOthersChanges) {
    writeFile("# my notes\nvolume = 80\ncolour = red\nscale = integer\n");
    EXPECT_NE(load(), "");  // the unknown line is reported
    ::chmod(home.c_str(), 0777);
    fs::permissions(file.parent_path(), fs::perms::all);
    fs::permissions(file, fs::perms::all);
    // The other copy, started after this one, turns the volume down.
    const std::string fault = specialtest::inGuardedChild(home.string(), [&]() -> std::string {
        load();
        ::testing::internal::CaptureStderr();
        desktop::changeVolume(20);
        return ::testing::internal::GetCapturedStderr();
    });
    ASSERT_EQ(fault, "");
    ::testing::internal::CaptureStderr();
    desktop::changeFullScreen(true);
    ::testing::internal::GetCapturedStderr();
    const std::string text = readWhole(file);
    std::vector<std::string> complaints;
    const Settings written = desktop::parseSettings(text, complaints);
    EXPECT_EQ(written.volume, 20) << text;
    EXPECT_TRUE(written.fullScreen) << text;
    EXPECT_EQ(written.scale, ScaleMode::integer) << text;
    EXPECT_EQ(text.find("# my notes\nvolume = 20\ncolour = red\nscale = integer\n"), 0u) << text;
    EXPECT_EQ(desktop::activeVolume(), 80) << "this run keeps the volume it has";

    // Many changes from both at the same time: the last of each copy's is what stays.
    constexpr int rounds = 150;
    std::fflush(nullptr);
    const pid_t other = ::fork();
    if (other == 0) {
        for (int i = 0; i <= rounds; ++i) desktop::changeScaleMode(i % 2 ? ScaleMode::square : ScaleMode::sharp);
        ::_exit(0);
    }
    for (int i = 0; i <= rounds; ++i) desktop::changeVolume(i % 100);
    int status = 0;
    ::waitpid(other, &status, 0);
    const Settings last = desktop::parseSettings(readWhole(file), complaints);
    EXPECT_EQ(last.volume, rounds % 100) << readWhole(file);
    EXPECT_EQ(last.scale, rounds % 2 ? ScaleMode::square : ScaleMode::sharp) << readWhole(file);
}

// A write cut short by a kill leaves its temporary behind: the next start clears it away,
// unless another copy's write still holds it, and leaves the player's own files alone.
TEST_F(SettingsFileTest, LeftoverTemporariesAreClearedAtStart) {
    writeFile("volume = 40\n");
    const fs::path folder = file.parent_path();
    for (const char* name : {"settings.tmp4242.1", "settings.tmp77.12", "settings.tmp999.3", "settings.tmp-mine", "settings.old"})
        std::ofstream(folder / name) << "volume = 1\n";
    // A write still going on in another copy holds its temporary's lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open((folder / "settings.tmp999.3").c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        [[maybe_unused]] ssize_t said = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(load(), "");
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(fs::exists(folder / "settings.tmp4242.1"));
    EXPECT_FALSE(fs::exists(folder / "settings.tmp77.12"));
    EXPECT_TRUE(fs::exists(folder / "settings.tmp999.3")) << "a live write's temporary was taken";
    EXPECT_TRUE(fs::exists(folder / "settings.tmp-mine"));
    EXPECT_TRUE(fs::exists(folder / "settings.old"));
    EXPECT_EQ(desktop::activeVolume(), 40);
}

std::string printable(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < 40; ++i)
        shown += text[i] >= ' ' && text[i] < 127 ? std::string(1, text[i]) : "<" + std::to_string(text[i] & 0xff) + ">";
    return shown;
}

// A damaged line is shown so that it cannot act on the player's terminal (control bytes as
// \xNN) and cut to a length that fits a line.
TEST_F(SettingsFileTest, DamagedLinesAreShownEscapedAndShort) {
    const std::string lines[] = {
        "\x1b[2J\x1b[H",
        "volume = \x1b]0;owned\x07",
        "\x1b]2;title\x1b\\ = 3",
        "scale = " + std::string(60000, 'x'),
        std::string(60000, 'y'),
        "bell\x07\x7f\x9b" "2J",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(printable(line));
        writeFile("volume = 40\n" + line + "\n");
        const std::string said = load();
        EXPECT_EQ(desktop::activeVolume(), 40);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said.substr(0, 300);
        EXPECT_LT(said.size(), 300u) << said.substr(0, 300);
        for (const char c : said) {
            const unsigned char byte = static_cast<unsigned char>(c);
            ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7f)) << "a raw byte " << int(byte) << " in: " << said.substr(0, 300);
        }
        if (line.find('\x1b') != std::string::npos) {
            EXPECT_NE(said.find("\\x1b"), std::string::npos) << said;
        }
    }
}

// A settings name linked elsewhere, as a player who keeps the file with their own: the file it
// leads to is written when it reads as a settings file of the player's, or made when it is
// not there yet; a file of another kind is never written over.
TEST_F(SettingsFileTest, ALinkIsWrittenThroughOnlyToASettingsFile) {
    struct LinkCase {
        const char* what;
        std::string content;  // "-" for nothing there yet
        bool written;
    };
    const LinkCase cases[] = {
        {"the player's settings", "# kept with my dotfiles\nvolume = 30\n", true},
        {"nothing there yet", "-", true},
        {"the player's notes", "shopping: milk, bread\nvolume = 30\n", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / "config");
        fs::remove_all(home / "dotfiles");
        fs::create_directories(file.parent_path());
        fs::create_directories(home / "dotfiles");
        const fs::path target = home / "dotfiles" / "tiltblox";
        if (c.content != "-") std::ofstream(target, std::ios::binary) << c.content;
        fs::create_symlink(target, file);
        load();
        ::testing::internal::CaptureStderr();
        desktop::changeVolume(70);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::is_symlink(file)) << "the link was replaced";
        if (c.written) {
            std::vector<std::string> complaints;
            EXPECT_EQ(desktop::parseSettings(readWhole(target), complaints).volume, 70) << readWhole(target);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(readWhole(target), c.content);
            EXPECT_NE(said.find("cannot write the settings"), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace tiltblox
