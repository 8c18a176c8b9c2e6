// gametest.cpp - scratch folders, whole-program runs and a prepared play field for the tests.
#include "support/gametest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace tiltblox::test {

namespace fs = std::filesystem;

// The old directory is noted before anything can fail, and `path` stays empty if no folder was
// made, so the destructor then has nothing to remove.
ScratchFolder::ScratchFolder() {
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "tiltblox-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
        return;
    }
    path = name.data();
    for (const char* picture : {gamePictureFile, titlePictureFile}) {
        fs::path source = fs::path(TILTBLOX_PICTURE_DIR) / picture;
        std::error_code error;
        // A picture that is absent or cannot be copied fails nothing here; the folder is just
        // without it.
        if (fs::exists(source, error)) fs::copy_file(source, fs::path(path) / picture, error);
    }
    fs::current_path(path);
}

// Steps out of the folder before removing it. The error_code overloads report failures without
// throwing from a destructor.
ScratchFolder::~ScratchFolder() {
    std::error_code error;
    fs::current_path(previous, error);
    if (!path.empty()) fs::remove_all(path, error);
}

void setKeyScript(const std::string& keyScript) {
    std::vector<headless::ScriptKey> keys;
    std::string error;
    // The failure is recorded but does not stop the test: the keys parsed so far are still set.
    if (!headless::parseKeyScript(keyScript, keys, error)) ADD_FAILURE() << "key script: " << error;
    headless::setKeys(keys);
}

namespace {

void setClock(const std::string& clock) {
    int h = 0, m = 0, s = 0, c = 0;
    if (!sim::parseClockText(clock, h, m, s, c)) {
        ADD_FAILURE() << "bad clock text " << clock;
        return;
    }
    headless::setStartClock(h, m, s, c);
}

}  // namespace

sim::RunResult runProgram(const std::string& keyScript, const std::string& clock, uint64_t untilTick) {
    headless::reset();
    setClock(clock);
    setKeyScript(keyScript);
    // 0 means that no stop tick is set, so it cannot be asked for as a tick.
    if (untilTick != 0) headless::setStopTick(untilTick);
    return sim::runProgram();
}

// Sets no keys; a test that needs them calls setKeyScript() after this, since the back end is
// reset here first.
void prepareGameScreen(const std::string& clock) {
    headless::reset();
    setClock(clock);
    resetGameState();
    enterGraphicsMode();
    preparePlayField();
}

}  // namespace tiltblox::test
