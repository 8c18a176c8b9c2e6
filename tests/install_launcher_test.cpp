// install_launcher_test.cpp - the installed game: every file in its place under a prefix and
// DESTDIR, desktop entry and software-centre data that validate, and a launcher that runs the
// game in the player's own folder wherever it is started from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "persist_testkit.h"
#include "support/desktop.h"
#include "support/wholefile.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

const std::string appId = TILTBLOX_APP_ID;
const std::string prefix = "/opt/tilt blox";  // a blank in every path the launcher handles

using test::readWhole;
using test::writeWhole;

struct Finished {
    int status;  // exit status, or -1 when the program did not exit normally
    std::string output;  // standard output, then standard error
};

// Runs argv[0] (a path) with exactly the given environment in the given folder, to its end.
Finished run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const fs::path& folder) {
    test::Program program = test::startProgram(argv, environment, folder.string());
    const test::Finished finished = test::waitForProgram(program, 120);
    return {finished.status, finished.out + finished.err};
}

std::optional<fs::path> onPath(const std::string& program) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        fs::path candidate = fs::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Width and height from a PNG file's header; 0 x 0 when it is no PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    std::string png = readWhole(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto big32 = [&](size_t at) {
        int value = 0;
        for (size_t i = 0; i < 4; i++) value = value * 256 + static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {big32(16), big32(20)};
}

// One install of the game into a scratch DESTDIR for the whole suite. The real game binary is
// then put aside for a stand-in that notes how it was started and plays the game on the
// headless machine in the folder it was given with --data-dir, as the game itself would.
class InstalledGame : public ::testing::Test {
protected:
    static fs::path scratch, stage, root, bin, launcher, game, data;
    static bool realGameInstalled;
    static std::string installOutput;
    static int installStatus;

    static void SetUpTestSuite() {
        char name[] = "/tmp/tiltblox install XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
        stage = scratch / "stage";
        root = stage / prefix.substr(1);
        bin = root / TILTBLOX_BIN_DIR;
        launcher = bin / "tiltblox";
        game = root / TILTBLOX_GAME_DIR / "tiltblox";
        data = root / TILTBLOX_DATA_DIR;

        // The build's install script, run as `cmake --install` runs it, except that its list of
        // the installed files goes into the scratch folder: the build folder may be another
        // user's, and the install writes nothing but the staged tree.
        std::string script = readWhole(fs::path(TILTBLOX_BINARY_DIR) / "cmake_install.cmake");
        const std::string manifest = std::string("file(WRITE \"") + TILTBLOX_BINARY_DIR + "/${CMAKE_INSTALL_MANIFEST}\"";
        const size_t at = script.find(manifest);
        if (at != std::string::npos)
            script.replace(at, manifest.size(), "file(WRITE \"" + scratch.string() + "/${CMAKE_INSTALL_MANIFEST}\"");
        writeWhole(scratch / "install.cmake", script);
        Finished install = run({TILTBLOX_CMAKE_COMMAND, "-DCMAKE_INSTALL_PREFIX=" + prefix, "-P",
                                (scratch / "install.cmake").string()},
                               {"PATH=/usr/bin:/bin", "DESTDIR=" + stage.string()}, scratch);
        if (at == std::string::npos) install.output += "\n(the install script writes its list in the build folder)";
        installStatus = install.status;
        installOutput = install.output;

        realGameInstalled = readWhole(game).compare(0, 4, "\x7f" "ELF") == 0 && access(game.c_str(), X_OK) == 0;
        fs::path sim = fs::path(TILTBLOX_BINARY_DIR) / "tiltblox-sim";
        writeWhole(scratch / "title.keys", "wait x\n");
        fs::remove(game);
        fs::create_directories(game.parent_path());
        writeWhole(game,
                   "#!/bin/sh\n"
                   "echo 'the game started' >&2\n"
                   "[ \"$1\" = --data-dir ] && cd \"$2\" || exit 9\n"
                   "{ printf 'cwd=%s\\n' \"$(pwd -P)\"; printf 'args=%s\\n' \"$#\";\n"
                   "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > launch.txt\n"
                   "keys=${STANDIN_KEYS:-'" + (scratch / "title.keys").string() + "'}\n"
                   "exec '" + sim.string() + "' --keys \"$keys\" --shot end:shot.png\n");
        fs::permissions(game, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    void SetUp() override {
        ASSERT_EQ(installStatus, 0) << installOutput;
        home = scratch / ("home of " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        start = home / "somewhere else";
        fs::remove_all(home);
        fs::create_directories(start);
    }

    // The launcher run from `start` with HOME and whatever else is given, and arguments that
    // must reach the game as they were given.
    Finished launch(const std::vector<std::string>& extraEnvironment, const std::string& command = "") {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home.string()};
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::string path = command.empty() ? launcher.string() : command;
        std::vector<std::string> argv = {path};
        argv.insert(argv.end(), playerArguments.begin(), playerArguments.end());
        return run(argv, env, start);
    }

    static std::string line(const std::string& text, const std::string& key) {
        std::istringstream lines(text);
        std::string l;
        while (std::getline(lines, l)) {
            if (l.compare(0, key.size() + 1, key + "=") == 0) return l.substr(key.size() + 1);
        }
        return "<no " + key + ">";
    }

    // The folder the game ran in: made, the stand-in given it with --data-dir before the
    // player's own arguments, the pictures linked to the installed ones, and the game's own
    // output there too.
    void expectPlayedIn(const fs::path& folder, const Finished& finished,
                        const std::vector<std::string>& given = playerArguments) {
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(fs::is_directory(folder)) << finished.output;
        std::string report = readWhole(folder / "launch.txt");
        EXPECT_EQ(line(report, "cwd"), fs::canonical(folder).string());
        std::vector<std::string> expected = {"--data-dir", folder.string()};
        expected.insert(expected.end(), given.begin(), given.end());
        EXPECT_EQ(line(report, "args"), std::to_string(expected.size()));
        std::vector<std::string> args;
        std::istringstream lines(report);
        for (std::string l; std::getline(lines, l);)
            if (l.compare(0, 4, "arg=") == 0) args.push_back(l.substr(4));
        EXPECT_EQ(args, expected);
        for (const char* picture : {"TILTBLOX.OV0", "TILTBLOX.OV1"}) {
            fs::path link = folder / picture;
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << picture;
            EXPECT_TRUE(fs::exists(link) && fs::equivalent(link, data / picture)) << picture;
        }
        // With the pictures found, start-up passes and the game waits at the title prompt.
        EXPECT_NE(finished.output.find("stopped=keys"), std::string::npos) << finished.output;
        EXPECT_TRUE(fs::exists(folder / "shot.png"));
        EXPECT_TRUE(fs::is_empty(start)) << "nothing is left where the player started";
    }

    fs::path home, start;
    // What the player types after the command: odd ones, a blank inside one.
    static inline const std::vector<std::string> playerArguments = {"--keys", "/etc/passwd", "two words", "-h"};
};

fs::path InstalledGame::scratch, InstalledGame::stage, InstalledGame::root, InstalledGame::bin,
    InstalledGame::launcher, InstalledGame::game, InstalledGame::data;
bool InstalledGame::realGameInstalled = false;
std::string InstalledGame::installOutput;
int InstalledGame::installStatus = -1;

// ---------------------------------------------------------------- the installed tree

TEST_F(InstalledGame, PutsEveryFileInItsPlace) {
    if (TILTBLOX_GAME_BUILT) {
        EXPECT_TRUE(realGameInstalled) << "the game binary in " << game;
    }
    EXPECT_EQ(access(launcher.c_str(), X_OK), 0);
    EXPECT_EQ(readWhole(launcher).compare(0, 10, "#!/bin/sh\n"), 0);
    for (const char* picture : {"TILTBLOX.OV0", "TILTBLOX.OV1"}) {
        std::string built = readWhole(fs::path(TILTBLOX_BINARY_DIR) / picture);
        EXPECT_FALSE(built.empty()) << picture;
        EXPECT_EQ(readWhole(data / picture), built) << picture;
    }
    fs::path share = root / TILTBLOX_SHARE_DIR;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        fs::path icon = share / "icons/hicolor" / dir / "apps" / (appId + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
    std::string desktop = readWhole(share / "applications" / (appId + ".desktop"));
    const std::vector<std::string> entries = {"Type=Application", "Exec=tiltblox", "Icon=" + appId,
                                              "Terminal=false", "Categories=Game;ArcadeGame;"};
    for (const std::string& entry : entries) {
        EXPECT_NE(desktop.find("\n" + entry + "\n"), std::string::npos) << entry;
    }
    std::string metainfo = readWhole(share / "metainfo" / (appId + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<id>" + appId + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + appId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(metainfo.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    std::string manual = readWhole(root / TILTBLOX_MAN_DIR / "man6/tiltblox.6");
    EXPECT_NE(manual.find(".TH TILTBLOX 6"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(prefix))) << "everything goes under DESTDIR";
}

TEST_F(InstalledGame, DesktopEntryAndSoftwareCentreDataValidate) {
    fs::path share = root / TILTBLOX_SHARE_DIR;
    std::optional<fs::path> desktopValidator = onPath("desktop-file-validate");
    std::optional<fs::path> appstream = onPath("appstreamcli");
    if (!desktopValidator && !appstream) GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli here";
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + scratch.string()};
    if (desktopValidator) {
        Finished check = run({desktopValidator->string(), (share / "applications" / (appId + ".desktop")).string()},
                             env, scratch);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output, "") << "no warnings either";
    }
    if (appstream) {
        Finished check = run({appstream->string(), "validate", "--no-net",
                              (share / "metainfo" / (appId + ".metainfo.xml")).string()},
                             env, scratch);
        EXPECT_EQ(check.status, 0) << check.output;
    }
}

// ---------------------------------------------------------------- the launcher

TEST_F(InstalledGame, PlaysInThePlayersFolderWhereverItIsStarted) {
    struct Case {
        const char* what;
        std::optional<std::string> xdgDataHome;  // nullopt: unset
        std::string expectedBase;                // relative to home
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME names the base", "data home", "data home"},
        {"XDG_DATA_HOME unset", std::nullopt, ".local/share"},
        {"XDG_DATA_HOME empty", "", ".local/share"},
        {"XDG_DATA_HOME relative, so not valid", "relative", ".local/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(start);
        std::vector<std::string> env;
        if (c.xdgDataHome) {
            bool absolute = !c.xdgDataHome->empty() && *c.xdgDataHome != "relative";
            env.push_back("XDG_DATA_HOME=" + (absolute ? (home / *c.xdgDataHome).string() : *c.xdgDataHome));
        }
        Finished finished = launch(env);
        EXPECT_EQ(finished.status, 0) << finished.output;
        expectPlayedIn(home / c.expectedBase / "tiltblox", finished);
    }
}

TEST_F(InstalledGame, KeepsTheScoreBoardInThePlayersFolderFromAnyStart) {
    // Begin, quit at once and confirm: the game writes its score board where it runs.
    writeWhole(scratch / "quit.keys", "wait x\n+40 q\nwait y\n");
    const std::string keys = "STANDIN_KEYS=" + (scratch / "quit.keys").string();
    fs::path folder = home / ".local/share/tiltblox";

    Finished first = launch({keys});
    EXPECT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(fs::is_regular_file(folder / "TILTBLOX.SCR")) << first.output;
    const std::string board = readWhole(folder / "TILTBLOX.SCR");

    start = home / "another place";
    fs::create_directories(start);
    Finished second = launch({});
    EXPECT_EQ(second.status, 0) << second.output;
    expectPlayedIn(folder, second);
    EXPECT_EQ(readWhole(folder / "TILTBLOX.SCR"), board);
    EXPECT_TRUE(fs::is_empty(home / "somewhere else"));
}

TEST_F(InstalledGame, RenewsThePictureLinksAndLeavesThePlayersFilesAlone) {
    fs::path folder = home / ".local/share/tiltblox";
    fs::create_directories(folder);
    writeWhole(folder / "TILTBLOX.OV0", "an old copy of the picture");
    fs::create_symlink("/nowhere/old version/TILTBLOX.OV1", folder / "TILTBLOX.OV1");
    const std::string saved = " 3 \r\n 4711 \r\n 5000 \r\n";
    writeWhole(folder / "TILTBLOX.SAV", saved);

    Finished first = launch({});
    EXPECT_EQ(first.status, 0) << first.output;
    Finished second = launch({});  // links already right: made again all the same
    EXPECT_EQ(second.status, 0) << second.output;
    expectPlayedIn(folder, second);
    EXPECT_EQ(readWhole(folder / "TILTBLOX.SAV"), saved);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

// Only links and plain files at a picture's name are renewed; a folder there (or a link to
// one) or any other thing is named to the player and the game is not started, so that nothing
// is ever moved into such a folder.
TEST_F(InstalledGame, RefusesWhatIsNeitherAFileNorALinkAtAPictureName) {
    fs::path folder = home / ".local/share/tiltblox";
    fs::path elsewhere = home / "pictures elsewhere";
    const struct {
        const char* what;
        const char* picture;
        void (*arrange)(const fs::path& at, const fs::path& elsewhere);
    } cases[] = {
        {"a folder", "TILTBLOX.OV0", [](const fs::path& at, const fs::path&) { fs::create_directories(at); }},
        {"a link to a folder elsewhere", "TILTBLOX.OV1",
         [](const fs::path& at, const fs::path& other) {
             fs::create_directories(other);
             fs::create_symlink(other, at);
         }},
        {"a FIFO", "TILTBLOX.OV0", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(start);
        fs::create_directories(folder);
        const fs::path at = folder / c.picture;
        c.arrange(at, elsewhere);
        const fs::file_type before = fs::symlink_status(at).type();

        Finished finished = launch({});
        EXPECT_NE(finished.status, 0) << finished.output;
        EXPECT_NE(finished.output.find("tiltblox: " + at.string()), std::string::npos) << finished.output;
        EXPECT_FALSE(fs::exists(folder / "launch.txt")) << "the game was started";
        EXPECT_EQ(fs::symlink_status(at).type(), before);
        if (fs::is_directory(at)) {
            EXPECT_TRUE(fs::is_empty(at)) << "something was moved into the folder";
        }
        if (fs::exists(elsewhere)) {
            EXPECT_TRUE(fs::is_empty(elsewhere)) << "something was left in the folder elsewhere";
        }
    }
}

// A player's folder where the picture links cannot be made: the launcher says what failed and
// stops, rather than start the game into its start-up failure; links already there that lead
// to the installed pictures are used as they are.
TEST_F(InstalledGame, StopsWhenThePictureLinksCannotBeMade) {
    const fs::path folder = home / ".local/share/tiltblox";
    struct LinkCase {
        const char* what;
        bool linksThere;  // right links made before the folder became read-only
    };
    for (const LinkCase c : {LinkCase{"no links yet", false}, LinkCase{"the links already there", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(start);
        fs::create_directories(folder);
        if (c.linksThere) {
            for (const char* picture : {"TILTBLOX.OV0", "TILTBLOX.OV1"}) fs::create_symlink(data / picture, folder / picture);
        }
        Finished finished;
        {
            persisttest::ReadOnlyFolder readOnly(folder.string());
            fs::current_path(scratch);
            if (!readOnly.ready) GTEST_SKIP() << "cannot make the folder read-only here: " << readOnly.why;
            finished = launch({});
        }
        if (c.linksThere) {
            EXPECT_EQ(finished.output.find("cannot link"), std::string::npos) << finished.output;
            EXPECT_NE(finished.output.find("the game started"), std::string::npos) << finished.output;
        } else {
            EXPECT_NE(finished.status, 0) << finished.output;
            EXPECT_NE(finished.output.find("tiltblox: cannot link " + (folder / "TILTBLOX.OV0").string()),
                      std::string::npos)
                << finished.output;
            EXPECT_EQ(finished.output.find("the game started"), std::string::npos) << finished.output;
        }
    }
}

TEST_F(InstalledGame, FindsTheGameThroughALinkAndThroughThePath) {
    fs::path games = scratch / "linked games";
    fs::create_directories(games);
    std::error_code ignored;
    fs::remove(games / "tiltblox", ignored);
    fs::create_symlink(launcher, games / "tiltblox");

    Finished linked = launch({}, (games / "tiltblox").string());
    EXPECT_EQ(linked.status, 0) << linked.output;
    expectPlayedIn(home / ".local/share/tiltblox", linked);

    fs::remove_all(home);
    fs::create_directories(start);
    std::vector<std::string> env = {"PATH=" + bin.string() + ":/usr/bin:/bin", "HOME=" + home.string()};
    Finished byName = run({"/usr/bin/env", "tiltblox", "--keys", "/etc/passwd"}, env, start);
    EXPECT_EQ(byName.status, 0) << byName.output;
    expectPlayedIn(home / ".local/share/tiltblox", byName, {"--keys", "/etc/passwd"});
}

TEST_F(InstalledGame, RefusesToGuessAFolderWithoutAHome) {
    Finished finished = run({launcher.string()}, {"PATH=/usr/bin:/bin", "XDG_DATA_HOME=relative"}, start);
    EXPECT_NE(finished.status, 0);
    EXPECT_NE(finished.output.find("tiltblox:"), std::string::npos) << finished.output;
    EXPECT_TRUE(fs::is_empty(start));
}

}  // namespace
}  // namespace tiltblox
