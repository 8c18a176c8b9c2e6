// sdl_controllergame_test.cpp - a whole game played with a controller alone: the real game on
// the real SDL back end (dummy video and audio), a virtual controller as the only input. The
// saved game is loaded, the catcher moved, the game quit, initials typed on the board and no
// other game asked for.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "padkit.h"
#include "support/boardfile.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

// What the game listens for, as last seen on the game's own thread: the request's kind, and
// for a question 1 for the saved-game offer and 2 for a yes/no question.
std::atomic<int> seenWant{0};
std::atomic<int> seenQuestion{0};
std::atomic<unsigned> seenSerial{0};  // a new number for each new request

int SDLCALL lookAtTheGame(void*, SDL_Event* event) {
    if (event->type == SDL_CONTROLLERAXISMOTION && event->caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) {
        const KeyRequest& request = keysWanted();
        seenWant = static_cast<int>(request.want);
        seenQuestion = request.keys == "LDE" ? 1 : (request.keys == "YN" ? 2 : 0);
        seenSerial = static_cast<unsigned>(request.serial);
    }
    return 1;
}

// The player: looks at the screen (the right stick, which the game does not use, stirs the
// event watch above) and answers it with the controller.
[[noreturn]] void playWithTheControllerAlone() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    static testing::VirtualPad pad;
    SDL_AddEventWatch(lookAtTheGame, nullptr);
    std::thread player([] {
        // A request still open after this many taps has not taken its button: the game is
        // stuck, and says so at once instead of waiting for the alarm.
        constexpr int tapsAtOneRequest = 25;
        unsigned serial = ~0u;
        int taps = 0;
        auto tap = [&](SDL_GameControllerButton button) {
            if (seenSerial != serial) serial = seenSerial, taps = 0;
            if (++taps > tapsAtOneRequest) {
                std::fprintf(stderr, "the game did not take button %s: still waiting for keys of kind %d (question %d)\n",
                             SDL_GameControllerGetStringForButton(button), seenWant.load(), seenQuestion.load());
                std::_Exit(5);
            }
            pad.apply(testing::press(button));
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            pad.apply(testing::lift(button));
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        };
        int questions = 0;
        for (int i = 0;; ++i) {
            SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(pad.id()), 2, (i % 2) ? 1000 : -1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            switch (static_cast<KeyWant>(seenWant.load())) {
            case KeyWant::oneOf:
                if (seenQuestion == 1) tap(SDL_CONTROLLER_BUTTON_A);  // load
                if (seenQuestion == 2) tap(questions++ == 0 ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_B);
                break;
            case KeyWant::anyKey:
                tap(SDL_CONTROLLER_BUTTON_X);
                break;
            case KeyWant::play:
                for (int k = 0; k < 4; ++k) tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
                tap(SDL_CONTROLLER_BUTTON_BACK);  // quit
                break;
            case KeyWant::typing:
                // C, then B, then the end of the entry.
                for (auto button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_A,
                                    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START})
                    tap(button);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                break;
            default:
                break;
            }
        }
    });
    player.detach();
    // A game that stops asking for keys has hung: after a minute without a new request it
    // says what it was waiting for and ends (on a loaded machine a whole game may take many
    // minutes, each request never more than seconds).
    std::thread watchdog([] {
        constexpr auto stillFor = std::chrono::seconds(60);
        unsigned serial = seenSerial;
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (seenSerial != serial) {
                serial = seenSerial;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > stillFor) {
                std::fprintf(stderr, "the game asked for nothing new for a minute: still waiting for keys of kind %d "
                                     "(question %d)\n", seenWant.load(), seenQuestion.load());
                std::_Exit(6);
            }
        }
    });
    watchdog.detach();
    programEntry();
    std::_Exit(3);  // the game returns only after its start-up failure
}

TEST(SdlControllerGameTest, AWholeGameWithAControllerAlone) {
    const fs::path folder = fs::temp_directory_path() / ("tiltblox-padgame-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* picture : {gamePictureFile, titlePictureFile})
        fs::copy_file(fs::path(TILTBLOX_PICTURE_DIR) / picture, folder / picture);
    std::ofstream(folder / savedGameFile, std::ios::binary) << " 4 \r\n 2730 \r\n 0 \r\n";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A game that goes on asking without end is stopped well before the test's own limit.
        signal(SIGALRM, [](int) {
            static const char said[] = "the game did not end within four minutes\n";
            (void)!write(2, said, sizeof said - 1);
            std::_Exit(7);
        });
        alarm(240);
        if (chdir(folder.c_str()) != 0) std::_Exit(4);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        playWithTheControllerAlone();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the game did not end by itself";
    ASSERT_NE(WEXITSTATUS(status), 5) << "a button was not taken (said above)";
    ASSERT_NE(WEXITSTATUS(status), 6) << "the game hung (said above)";
    ASSERT_NE(WEXITSTATUS(status), 7) << "the game never ended (said above)";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The board, read back: the new entry first, with the typed initials, the level the game
    // was quit in (after the loaded level 4) and the loaded score.
    const std::vector<std::string> fields = test::boardFields(folder / scoreBoardFile);
    ASSERT_GE(fields.size(), 7u);
    EXPECT_EQ(fields[4], "CB ");
    EXPECT_EQ(fields[5], " 5");
    EXPECT_EQ(fields[6], "2730");
    EXPECT_TRUE(fs::exists(folder / savedGameFile));  // loading keeps it
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tiltblox
