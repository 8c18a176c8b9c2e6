// sdl_nodisplay_test.cpp - the real game started where there is no display at all: it must
// say so on the terminal and end with status 1 rather than run in a window nobody can see;
// a video driver the player names is still used.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

const char* const failureText = "TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES... TILTBLOX.OV0 & TILTBLOX.OV1";

struct GameRun {
    pid_t pid = -1;
    std::string output;  // where the game's terminal output goes
};

// Starts the desktop game in the current folder with no display in its environment, and
// `driver` as SDL_VIDEODRIVER unless empty.
GameRun startGame(const std::string& driver) {
    GameRun run;
    run.output = (fs::current_path() / "terminal.txt").string();
    std::fflush(nullptr);
    run.pid = ::fork();
    if (run.pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        if (!driver.empty()) ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::freopen(run.output.c_str(), "w", stdout)) ::_exit(126);
        const std::string game = std::string(TILTBLOX_BINARY_DIR) + "/tiltblox";
        ::execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return run;
}

// Waits for the game to end, or for `until` to hold; a game that does neither within a
// generous minute is stopped and counts as hung. The exit status, or -1 when it was stopped.
int waitForGame(const GameRun& run, bool (*until)() = nullptr) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (until != nullptr && until()) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(run.pid, SIGKILL);
    ::waitpid(run.pid, &status, 0);
    ADD_FAILURE() << "the game neither ended nor got going within a minute";
    return -3;
}

TEST(NoDisplay, GameSaysSoAndEndsWithStatusOne) {
    test::ScratchFolder folder;
    const GameRun run = startGame("");
    EXPECT_EQ(waitForGame(run), 1);
    EXPECT_NE(persisttest::readRaw(run.output).find(failureText), std::string::npos)
        << "terminal: " << persisttest::readRaw(run.output);
}

// With the driver named, the game goes past its checks into the start-up (which deletes the
// restart marker) and then ends at a stop signal as it always does.
TEST(NoDisplay, DriverNamedByThePlayerIsUsed) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        test::ScratchFolder folder;
        persisttest::writeRaw(restartMarkerFile, " 0 \r\n");
        const GameRun run = startGame(driver);
        const int status = waitForGame(run, [] { return !fs::exists(restartMarkerFile); });
        EXPECT_EQ(status, -1) << "the game ended instead of starting";
        if (status != -1) continue;
        ::kill(run.pid, SIGTERM);
        EXPECT_EQ(waitForGame(run), 0);
        EXPECT_EQ(persisttest::readRaw(run.output).find(failureText), std::string::npos);
    }
}

}  // namespace
}  // namespace tiltblox
