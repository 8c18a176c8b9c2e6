// sdl_settings_test.cpp - the desktop settings file: what it says, what is written back, and
// a damaged file, a missing folder or one that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "persist_testkit.h"
#include "desktop/settings.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;
using sdl::ScaleMode;
using sdl::Settings;

// Tests the desktop settings from text to file. The first tests work on strings alone:
// settingsText writes, parseSettings reads and collects complaints, and the two must agree. The
// fixture tests then go through loadSettings, the change functions and writeChangedSettings with a
// real file in a temporary folder. The settings in use live outside the fixture and last from one
// call to the next, so each of those tests loads before it looks at them, and the environment
// variables that choose the folder are put back afterwards.
bool same(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.fullScreen == b.fullScreen && a.windowWidth == b.windowWidth &&
           a.windowHeight == b.windowHeight && a.scale == b.scale;
}

// Puts the values into failure messages, since a failed EXPECT_TRUE on same() would report no more
// than false.
std::string describe(const Settings& s) {
    std::ostringstream out;
    out << "volume " << s.volume << ", full screen " << s.fullScreen << ", window " << s.windowWidth << "x"
        << s.windowHeight << ", scale " << sdl::scaleModeName(s.scale);
    return out.str();
}

TEST(SdlSettingsTest, WrittenSettingsReadBackTheSame) {
    // Volume is tried at both ends of its range, 0 and 100, and a window of 0 by 0 is the size
    // written as "window = auto".
    const Settings cases[] = {
        Settings{},
        Settings{0, true, 1152, 864, ScaleMode::integer},
        Settings{100, false, 320, 240, ScaleMode::square},
        Settings{37, true, 0, 0, ScaleMode::sharp},
        Settings{1, false, 16384, 16384, ScaleMode::integer},
    };
    for (const Settings& settings : cases) {
        // With no previous text to keep, the whole file is composed from the settings.
        const std::string text = sdl::settingsText("", settings);
        std::vector<std::string> complaints;
        const Settings back = sdl::parseSettings(text, complaints);
        EXPECT_TRUE(same(back, settings)) << describe(settings) << " came back as " << describe(back) << "\n" << text;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(complaints.empty()) << complaints.front();
        // Rewriting its own text changes nothing.
        EXPECT_EQ(sdl::settingsText(text, settings), text);
    }
    EXPECT_NE(sdl::settingsText("", Settings{}).find("# "), std::string::npos) << "the file explains itself";
}

struct LineCase {
    const char* line;
    const char* complaint;  // a part of the complaint, or nullptr for a good line
    Settings expected;      // what the line gives, over the defaults
};

TEST(SdlSettingsTest, EachLineIsTakenOrReportedAndIgnored) {
    const Settings defaults;
    // Applies one change to a copy of the defaults, so a row names just the fields its line sets.
    const auto with = [&](auto change) {
        Settings s = defaults;
        change(s);
        return s;
    };
    // A refused line leaves the defaults, but so does a good line that asks for a default, such as
    // "window = auto". The complaint column is what tells the two apart.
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
        const Settings got = sdl::parseSettings(text, complaints);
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

TEST(SdlSettingsTest, RewritingKeepsThePlayersOwnLines) {
    // Mixes what a rewrite has to cope with: a comment, an unknown setting, a blank line, uneven
    // spacing and volume given twice.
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
    const std::string text = sdl::settingsText(previous, settings);
    std::vector<std::string> complaints;
    EXPECT_TRUE(same(sdl::parseSettings(text, complaints), settings)) << text;
    // Position 0 pins the whole block to the start of the new text. Both volume lines become 75,
    // so no old value is left to override the new one, and the player's other lines keep their
    // places. The two settings the old text lacked must therefore come after it.
    EXPECT_EQ(text.find("# my settings\nvolume = 75\ncolour = red\n\nscale = square\nvolume = 75\n"), 0u) << text;
    EXPECT_NE(text.find("fullscreen = off"), std::string::npos) << text;
    EXPECT_NE(text.find("window = auto"), std::string::npos) << text;
}

TEST(SdlSettingsTest, TheFileLiesInTheConfigFolder) {
    struct PathCase {
        const char* config;  // XDG_CONFIG_HOME, nullptr for unset
        const char* home;    // HOME, likewise
        const char* path;
    };
    // An XDG_CONFIG_HOME that is unset, empty or relative gives way to .config under HOME. Without
    // an absolute HOME either, the path is empty.
    const PathCase cases[] = {
        {"/cfg", "/home/p", "/cfg/tiltblox/settings"},
        {nullptr, "/home/p", "/home/p/.config/tiltblox/settings"},
        {"", "/home/p", "/home/p/.config/tiltblox/settings"},
        {"relative/cfg", "/home/p", "/home/p/.config/tiltblox/settings"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    // Copied into strings at once, because setenv and unsetenv may invalidate the pointers that
    // getenv returned.
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const PathCase& c : cases) {
        c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(sdl::settingsPath(), c.path) << (c.config ? c.config : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
    // The environment belongs to the whole process, so later tests would see the last row's
    // values. A variable that was empty before ends up unset.
    oldConfig.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    oldHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", oldHome.c_str(), 1);
}

// ---------------------------------------------------------------- the file of a run

std::string readWhole(const fs::path& path) {
    // Binary mode keeps the line endings as they are in the file. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a fresh folder and points XDG_CONFIG_HOME into it, so what a test saves lands
// there and not among the player's own settings. The config folder itself is not made here, which
// lets a test start with no file and no folder.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be a writable array, since mkdtemp puts the name it made in place of the X's.
        char pattern[] = "/tmp/tiltblox-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        file = home / "config" / "tiltblox" / "settings";
    }
    void TearDown() override {
        if (savedConfig.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        // Steps out of the temporary folder in case a test left the process inside it, before that
        // folder is removed.
        [[maybe_unused]] int back = ::chdir("/");
        fs::remove_all(home);
        // Loads again with no command line, now that the variable is back, so the next test does
        // not inherit this one's overrides or changes.
        sdl::loadSettings({});
    }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load that follows.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Loads the settings with the given command line; returns what went to stderr.
    std::string load(const sdl::SettingsOverride& commandLine = {}) {
        ::testing::internal::CaptureStderr();
        // googletest allows one stderr capture at a time, so a test must not call load() while it
        // is capturing on its own.
        sdl::loadSettings(commandLine);
        return ::testing::internal::GetCapturedStderr();
    }
    fs::path home;
    fs::path file;
    std::string savedConfig;
};

TEST_F(SettingsFileTest, NothingIsWrittenUntilThePlayerChangesSomething) {
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(sdl::activeSettings(), Settings{}));
    sdl::writeChangedSettings();
    EXPECT_FALSE(fs::exists(home / "config")) << "no folder made for nothing";

    // The missing folders are made at the first change.
    sdl::changeVolume(60);
    EXPECT_EQ(sdl::activeVolume(), 60);
    std::vector<std::string> complaints;
    // Read before any call to writeChangedSettings: a volume change goes to the file at once.
    EXPECT_EQ(sdl::parseSettings(readWhole(file), complaints).volume, 60);

    // The window size waits for the end of the run; the next run starts as this one was left.
    sdl::changeWindowSize(900, 700);
    sdl::changeWindowSize(1000, 750);
    // Still 0, the automatic size, after two changes of size; writeChangedSettings then saves the
    // last one, 1000 by 750.
    EXPECT_EQ(sdl::parseSettings(readWhole(file), complaints).windowWidth, 0);
    sdl::writeChangedSettings();
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(sdl::activeSettings(), (Settings{60, false, 1000, 750, ScaleMode::sharp})))
        << describe(sdl::activeSettings());
}

TEST_F(SettingsFileTest, TheCommandLineLastsOneRunAndStaysOutOfTheFile) {
    writeFile("volume = 40\nscale = integer\n");
    // The overrides are volume, full screen and scale. There is none for the window, which stays
    // at 0 by 0 because the file does not name it.
    EXPECT_EQ(load({80, true, ScaleMode::square}), "");
    EXPECT_TRUE(same(sdl::activeSettings(), (Settings{80, true, 0, 0, ScaleMode::square})))
        << describe(sdl::activeSettings());
    EXPECT_EQ(sdl::activeVolume(), 80);

    // Changing another setting writes that one only.
    sdl::changeFullScreen(false);
    std::vector<std::string> complaints;
    const Settings written = sdl::parseSettings(readWhole(file), complaints);
    // 40 and integer are the file's own values, not the 80 and square in force for this run.
    // Saving the values in force would make the command line permanent.
    EXPECT_TRUE(same(written, (Settings{40, false, 0, 0, ScaleMode::integer}))) << readWhole(file);
    EXPECT_EQ(sdl::activeSettings().volume, 80);
    EXPECT_EQ(sdl::activeSettings().scale, ScaleMode::square);
}

TEST_F(SettingsFileTest, DamagedLinesAreReportedOnceAndTheRestIsTaken) {
    writeFile("volume = loud\nscale = square\nsize = big\n\x01\x02\x03\n");
    const std::string said = load();
    EXPECT_EQ(sdl::activeSettings().scale, ScaleMode::square);
    EXPECT_EQ(sdl::activeSettings().volume, 100);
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
    EXPECT_TRUE(same(sdl::activeSettings(), Settings{}));
}

TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
    struct Obstacle {
        const char* what;
        bool readOnly;  // a read-only folder, else a plain file where the folder should be
    };
    for (const Obstacle obstacle : {Obstacle{"a file in the folder's place", false},
                                    Obstacle{"a read-only folder", true}}) {
        SCOPED_TRACE(obstacle.what);
        // Clears the previous round's obstacle; the plain file named tiltblox would otherwise
        // stand where writeFile needs a folder.
        fs::remove_all(home / "config");
        // Declared outside the branch so that the folder stays read-only through the checks below.
        // It is null in the round with the plain file.
        std::unique_ptr<persisttest::ReadOnlyFolder> readOnly;
        if (obstacle.readOnly) {
            // Has to come before the folder is made read-only, as the file could not be created
            // afterwards.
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
        // Loading is silent in both rounds. The read-only folder still lets its file be read,
        // giving 30, while the blocked path counts as no file and gives the default 100.
        EXPECT_EQ(load(), "");
        EXPECT_EQ(sdl::activeVolume(), obstacle.readOnly ? 30 : 100);

        ::testing::internal::CaptureStderr();
        sdl::changeVolume(10);
        sdl::changeFullScreen(true);
        sdl::changeScaleMode(ScaleMode::integer);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Three changes, but one line of complaint: the failure is not repeated for each change.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("cannot write the settings"), std::string::npos) << said;
        // The changes hold for the rest of the run all the same.
        EXPECT_EQ(sdl::activeVolume(), 10);
        EXPECT_TRUE(sdl::activeSettings().fullScreen);
        EXPECT_EQ(sdl::activeSettings().scale, ScaleMode::integer);
        if (obstacle.readOnly) {
            // The failed save must leave the old file whole, neither emptied nor half written.
            EXPECT_EQ(readWhole(file), "volume = 30\n");
        }
        // Let go before the next remove_all, which could not delete the settings file from a
        // folder that is still read-only.
        readOnly.reset();
    }
}

}  // namespace
}  // namespace tiltblox
