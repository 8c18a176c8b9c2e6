// desktop_commandline_test.cpp - the desktop game's command line, run as a player types it: the
// help, the version, every mistake refused before any window, and the game's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/commandline.h"
#include "desktop/settings.h"
#include "support/configfolder.h"
#include "support/desktop.h"
#include "support/wholefile.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

const char* const usage = "usage: tiltblox [--fullscreen | --window] [--scale sharp|integer|square]";

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty()) << "no temporary folder";
        folder = scratch.path;
    }
    // No display: a window could not open even if the game tried.
    std::vector<std::string> environment() const { return scratch.environment(); }
    test::Finished run(std::vector<std::string> arguments, double seconds = 30) {
        arguments.insert(arguments.begin(), test::desktopGame());
        test::Program program = test::startProgram(arguments, environment(), folder.string());
        return test::waitForProgram(program, seconds);
    }
    test::ConfigFolder scratch{"cmdline"};
    fs::path folder;  // its path
};

TEST_F(CommandLineTest, HelpExplainsEveryOptionAndVersionNamesTheGame) {
    const test::Finished help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.find(usage), 0u) << help.out;
    for (const char* mode : {"sharp", "integer", "square"})
        EXPECT_NE(help.out.find(std::string("   ") + mode + "  "), std::string::npos) << mode << " in\n" << help.out;
    for (const char* option : {"--fullscreen", "--window", "--scale MODE", "--colours MODE", "--volume N", "--mute", "--data-dir DIR", "--help", "--version"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option << " in\n" << help.out;
    EXPECT_NE(help.out.find("~/.config/tiltblox/settings"), std::string::npos) << help.out;

    const test::Finished version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tiltblox 1.0\n");
    EXPECT_EQ(version.err, "");

    // Help wins over anything beside it, as long as the line is well formed.
    EXPECT_EQ(run({"--volume", "30", "--help", "--version"}).out, help.out);
}

// What each well-formed line does to this run, over a settings file that says volume 40, a
// window of 800 x 600, integer scaling and patterns for colours: the action, the folder and
// the settings used.
struct GoodLine {
    std::vector<std::string> arguments;
    const char* action;  // play, help or version
    int volume;
    bool fullScreen;
    desktop::ScaleMode scale;
    const char* dataDir;
    ColourMode colours;
};

const char* actionName(desktop::CommandLine::Action action) {
    switch (action) {
    case desktop::CommandLine::Action::play: return "play";
    case desktop::CommandLine::Action::help: return "help";
    case desktop::CommandLine::Action::version: return "version";
    case desktop::CommandLine::Action::mistake: return "mistake";
    case desktop::CommandLine::Action::listReplays: return "list replays";
    case desktop::CommandLine::Action::watch: return "watch";
    }
    return "?";
}

TEST_F(CommandLineTest, EachOptionSetsThisRunOverTheSettingsFile) {
    using desktop::ScaleMode;
    constexpr ColourMode patterns = ColourMode::patterns;
    const GoodLine lines[] = {
        {{}, "play", 40, false, ScaleMode::integer, "", patterns},
        {{"--fullscreen"}, "play", 40, true, ScaleMode::integer, "", patterns},
        {{"--window"}, "play", 40, false, ScaleMode::integer, "", patterns},
        {{"--fullscreen", "--window"}, "play", 40, false, ScaleMode::integer, "", patterns},
        {{"--window", "--fullscreen"}, "play", 40, true, ScaleMode::integer, "", patterns},
        {{"--scale", "square"}, "play", 40, false, ScaleMode::square, "", patterns},
        {{"--scale=sharp"}, "play", 40, false, ScaleMode::sharp, "", patterns},
        {{"--scale", "integer", "--scale", "square"}, "play", 40, false, ScaleMode::square, "", patterns},
        {{"--volume", "0"}, "play", 0, false, ScaleMode::integer, "", patterns},
        {{"--volume=100"}, "play", 100, false, ScaleMode::integer, "", patterns},
        {{"--volume", "7"}, "play", 7, false, ScaleMode::integer, "", patterns},
        {{"--mute"}, "play", 0, false, ScaleMode::integer, "", patterns},
        {{"--mute", "--volume", "30"}, "play", 0, false, ScaleMode::integer, "", patterns},
        {{"--volume", "30", "--mute"}, "play", 0, false, ScaleMode::integer, "", patterns},
        {{"--data-dir", "/games/tiltblox"}, "play", 40, false, ScaleMode::integer, "/games/tiltblox", patterns},
        {{"--data-dir=relative/folder", "--mute"}, "play", 0, false, ScaleMode::integer, "relative/folder", patterns},
        {{"--fullscreen", "--scale", "square", "--volume", "55"}, "play", 55, true, ScaleMode::square, "", patterns},
        {{"--help"}, "help", 40, false, ScaleMode::integer, "", patterns},
        {{"--version"}, "version", 40, false, ScaleMode::integer, "", patterns},
        {{"--version", "--help"}, "help", 40, false, ScaleMode::integer, "", patterns},
        {{"--help", "--version"}, "help", 40, false, ScaleMode::integer, "", patterns},
        {{"--colours", "tritanopia"}, "play", 40, false, ScaleMode::integer, "", ColourMode::tritanopia},
        {{"--colours=STANDARD", "--mute"}, "play", 0, false, ScaleMode::integer, "", ColourMode::standard},
        {{"--colours", "protanopia", "--colours", "deuteranopia"}, "play", 40, false, ScaleMode::integer, "",
         ColourMode::deuteranopia},
        {{"--replays"}, "list replays", 40, false, ScaleMode::integer, "", patterns},
        {{"--watch", "3"}, "watch", 40, false, ScaleMode::integer, "", patterns},
        {{"--watch=replays/a.tbr", "--replays"}, "watch", 40, false, ScaleMode::integer, "", patterns},
    };
    const fs::path settings = scratch.settingsFile;
    fs::create_directories(settings.parent_path());
    const std::string text = "volume = 40\nwindow = 800x600\nscale = integer\ncolours = patterns\n";
    std::ofstream(settings) << text;
    scratch.useInThisProcess();
    for (const GoodLine& line : lines) {
        std::string typed = "tiltblox";
        std::vector<const char*> argv = {"tiltblox"};
        for (const std::string& a : line.arguments) {
            typed += " " + a;
            argv.push_back(a.c_str());
        }
        SCOPED_TRACE(typed);
        const desktop::CommandLine parsed = desktop::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_STREQ(actionName(parsed.action), line.action) << parsed.mistake;
        EXPECT_EQ(parsed.dataDir, line.dataDir);
        desktop::loadSettings(parsed.settings);
        const desktop::Settings& used = desktop::activeSettings();
        EXPECT_EQ(used.volume, line.volume);
        EXPECT_EQ(desktop::activeVolume(), line.volume);
        EXPECT_EQ(used.fullScreen, line.fullScreen);
        EXPECT_EQ(used.scale, line.scale);
        EXPECT_STREQ(colourModeName(used.colours), colourModeName(line.colours));
        EXPECT_EQ(used.windowWidth, 800) << "no option touches the window's size";
        EXPECT_EQ(used.windowHeight, 600);
    }
    desktop::loadSettings({});
    EXPECT_EQ(test::readWhole(settings), text) << "reading the command line wrote the settings";
}

struct Mistake {
    std::vector<std::string> arguments;
    const char* named;  // what the first line must name
};

TEST_F(CommandLineTest, MistakesAreNamedWithTheUsageAndNoWindowOrFile) {
    const Mistake mistakes[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-f"}, "unknown option '-f'"},
        {{"--"}, "unknown option '--'"},
        {{"fullscreen"}, "unexpected argument 'fullscreen'"},
        {{"--fullscreen=yes"}, "'--fullscreen' takes no value"},
        {{"--mute=1"}, "'--mute' takes no value"},
        {{"--help=me"}, "'--help' takes no value"},
        {{"--scale"}, "'--scale' needs a value"},
        {{"--scale", "blurry"}, "--scale takes sharp, integer or square, not 'blurry'"},
        {{"--scale="}, "--scale takes sharp, integer or square, not ''"},
        {{"--colours"}, "'--colours' needs a value"},
        {{"--colours", "grey"},
         "--colours takes standard, patterns, deuteranopia, protanopia, tritanopia, not 'grey'"},
        {{"--volume"}, "'--volume' needs a value"},
        {{"--volume", "101"}, "--volume takes a whole number from 0 to 100, not '101'"},
        {{"--volume=-1"}, "not '-1'"},
        {{"--volume", "5x"}, "not '5x'"},
        {{"--volume", "99999999999999999999"}, "not '99999999999999999999'"},
        {{"--data-dir"}, "'--data-dir' needs a value"},
        {{"--data-dir="}, "'--data-dir' needs a folder"},
        {{"--window", "--scale", "square", "--wrong"}, "unknown option '--wrong'"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const Mistake& mistake : mistakes) {
        std::string line;
        for (const std::string& a : mistake.arguments) line += " " + a;
        const test::Finished finished = run(mistake.arguments, 10);
        EXPECT_EQ(finished.status, 2) << line;
        EXPECT_EQ(finished.out, "") << line;
        const size_t end = finished.err.find('\n');
        ASSERT_NE(end, std::string::npos) << line << ": " << finished.err;
        EXPECT_NE(finished.err.substr(0, end).find(mistake.named), std::string::npos) << line << ": " << finished.err;
        EXPECT_EQ(finished.err.find(usage, end + 1), end + 1) << line << ": " << finished.err;
        EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 2) << line << ": " << finished.err;
    }
    // Nothing was written anywhere: no settings, no files of the game.
    EXPECT_FALSE(fs::exists(scratch.config)) << "the refused runs made the config folder";
    EXPECT_TRUE(fs::is_empty(scratch.home) && fs::is_empty(scratch.pictures))
        << "the refused runs left files in " << folder;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "the refused runs left files in " << folder;
}

TEST_F(CommandLineTest, DataDirIsMadeAndTheGameRunsInIt) {
    // The game starts in the folder it was given (made with its parents), which shows in
    // where it looks for its pictures: without a display it gives its start-up message there.
    const fs::path games = folder / "my games" / "tiltblox";
    std::vector<std::string> arguments = {test::desktopGame(), "--data-dir", games.string(), "--volume", "0"};
    test::Program program = test::startProgram(arguments, environment(), folder.string());
    std::string cwd;
    for (int i = 0; i < 2000 && test::outputSoFar(program).find("TILTBLOX NEEDS") == std::string::npos; ++i)
        usleep(5000);
    std::error_code error;
    cwd = fs::read_symlink("/proc/" + std::to_string(program.pid) + "/cwd", error).string();
    const test::Finished finished = test::stopProgram(program);
    EXPECT_EQ(cwd, games.string());
    EXPECT_TRUE(fs::is_directory(games));
    EXPECT_NE(finished.out.find("TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES"), std::string::npos) << finished.out;

    // A folder that cannot be made: one line naming it, and the game does not start.
    std::ofstream(folder / "plain file") << "in the way\n";
    const test::Finished refused = run({"--data-dir", (folder / "plain file" / "games").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("cannot keep the game in the folder " + (folder / "plain file" / "games").string()),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

// A recording named on the command line is found where the player named it, from the folder
// the command was typed in, even though the game then keeps its files in another folder.
// (A damaged one is enough: it is refused for what it holds, not for where it is.)
TEST_F(CommandLineTest, ARecordingToWatchIsFoundFromTheFolderItWasNamedIn) {
    std::ofstream(folder / "downloaded.rec", std::ios::binary) << "not a recording at all\n";
    const fs::path games = folder / "games";
    const test::Finished finished = run({"--data-dir", games.string(), "--watch", "downloaded.rec"}, 10);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err.find("cannot read the recording"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("downloaded.rec"), std::string::npos) << finished.err;
}

// The real game started with a settings name it cannot even look at (a link loop, a FIFO, a
// folder, a config folder name too long for the system): one line says so, and the start goes
// on as with no settings at all, here to the start-up message of a machine without a display,
// never to an abort.
TEST_F(CommandLineTest, ASettingsNameThatCannotBeLookedAtNeverStopsTheStart) {
    struct StartCase {
        const char* what;
        const char* reason;
    };
    const StartCase cases[] = {
        {"a link loop", "symbolic links"},
        {"a FIFO", "a FIFO"},
        {"a folder", "a folder"},
        {"a config folder name too long", "File name too long"},
    };
    // Each case in a config folder of its own; the games start together, each ends by itself.
    std::vector<test::Program> programs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const StartCase& c = cases[i];
        const fs::path config = folder / ("config" + std::to_string(i));
        const fs::path settings = config / "tiltblox" / "settings";
        fs::create_directories(settings.parent_path());
        std::string configHome = config.string();
        const std::string what = c.what;
        if (what == "a link loop") {
            fs::create_symlink("settings.other", settings);
            fs::create_symlink("settings", settings.parent_path() / "settings.other");
        } else if (what == "a FIFO") {
            ASSERT_EQ(::mkfifo(settings.c_str(), 0666), 0);
        } else if (what == "a folder") {
            fs::create_directories(settings);
        } else {
            configHome += "/";
            while (configHome.size() < 5000) configHome += "a/";
        }
        std::vector<std::string> env = environment();
        for (std::string& entry : env)
            if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0) entry = "XDG_CONFIG_HOME=" + configHome;
        programs.push_back(test::startProgram({test::desktopGame()}, env, folder.string()));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const test::Finished finished = test::waitForProgram(programs[i], 30);
        const std::string said = finished.err.substr(0, 400);
        EXPECT_EQ(finished.status, 1) << "status 134 is an abort\n" << said;
        EXPECT_NE(finished.out.find("TILTBLOX NEEDS 'EGA'"), std::string::npos) << finished.out;
        EXPECT_NE(said.find("cannot read the settings"), std::string::npos) << said;
        EXPECT_NE(said.find(cases[i].reason), std::string::npos) << said;
        EXPECT_NE(said.find("playing with the defaults"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace tiltblox
