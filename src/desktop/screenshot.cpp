// screenshot.cpp - F12: the shown page as a 640 x 350 PNG, and the window's picture at its own
// size, into the player's pictures folder, named by the date and time.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/platform.h"
#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "platform/window.h"
#include "platform/shared/png.h"

namespace tiltblox::desktop {

namespace {

// The moment in the file names: 2026-12-18_14-05-09, unique within this run.
std::string uniqueStem(const std::string& folder) {
    const os::LocalTime now = os::localTimeAt(std::time(nullptr));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::string stem = folder + "/tiltblox-" + stamp;
    for (int n = 2; n < 100; ++n) {
        const os::Kind taken = os::kindOf(stem + ".png");
        if (taken != os::Kind::regularFile && taken != os::Kind::other) break;
        stem = folder + "/tiltblox-" + stamp + "-" + std::to_string(n);
    }
    return stem;
}

}  // namespace

std::string picturesFolder() { return os::picturesFolder(); }

void takeScreenshots() {
    const std::string stem = uniqueStem(picturesFolder());
    const std::string pagePath = stem + ".png";
    const std::string windowPath = stem + "-window.png";
    bool written = writePalettePng(window::shownPicture(), screenWidth, screenHeight, egaPalette, 16, -1, pagePath);
    std::vector<uint32_t> windowPixels;
    int width = 0;
    int height = 0;
    if (written && window::captureWindow(windowPixels, width, height, false))
        written = writeColourPng(windowPixels.data(), width, height, windowPath);
    if (written) {
        std::fprintf(stderr, "screenshot: %s\n", pagePath.c_str());
        const size_t slash = pagePath.rfind('/');
        overlayShowNotice("SCREENSHOT " + pagePath.substr(slash == std::string::npos ? 0 : slash + 1),
                          window::machineClock());
    } else {
        std::fprintf(stderr, "screenshot: could not write %s\n", pagePath.c_str());
        overlayShowNotice("NO SCREENSHOT: CANNOT WRITE THERE", window::machineClock());
    }
}

}  // namespace tiltblox::desktop
