// machine.cpp - the display query, entering and leaving the graphics mode, the text screen,
// the program end and the reset of the whole platform to its start state.
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

DisplayInfo queryDisplay() {
    return DisplayInfo{capture::displayQuery(backend::displayAvailable()) ? 1 : 0};
}

void enterGraphicsMode() {
    resetPages();
    backend::openGraphics();
    backend::presentShownPage();
}

void leaveGraphicsMode() { backend::closeGraphics(); }

void textScreenClear() { backend::textScreenClear(); }

void textScreenPrint(int row, int column, const std::string& text) {
    backend::textScreenPrint(row, column, text);
}

[[noreturn]] void platformExit(int status) {
    capture::ended(false, status);
    resetSound();
    backend::exitProcess(status);
}

void resetPlatformState() {
    resetPages();
    keyboardReset();
    resetSound();
    setRandomState(0x050000);
    clearSoundLog();
    resetSoundClock();
}

}  // namespace tiltblox
