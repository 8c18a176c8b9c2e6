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

// The moment in the file names: 2026-12-18_14-05-09.
std::string timeStamp() {
    const os::LocalTime now = os::localTimeAt(std::time(nullptr));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return stamp;
}

// Two new files for the pictures, made here and now: a name where anything stands already (a
// file, a link, a FIFO) is never opened, so nothing is written through it or over it, and
// the next free name is taken. False when no free pair can be made.
bool makeNewPair(const std::string& folder, std::string& pagePath, std::string& windowPath, os::FileHandle& page,
                 os::FileHandle& window) {
    const std::string stem = folder + "/tiltblox-" + timeStamp();
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        bool taken = false;
        page = os::createExclusive(name + ".png", taken);
        if (page == os::noFile) {
            if (taken) continue;
            return false;
        }
        window = os::createExclusive(name + "-window.png", taken);
        if (window == os::noFile) {
            os::closeFile(page);
            os::removeFile(name + ".png");
            if (taken) continue;
            return false;
        }
        pagePath = name + ".png";
        windowPath = name + "-window.png";
        return true;
    }
    return false;
}

bool writeBytes(os::FileHandle file, const std::vector<uint8_t>& bytes) {
    const bool written = !bytes.empty() && os::writeAll(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return os::closeFile(file) && written;
}

}  // namespace

std::string picturesFolder() { return os::picturesFolder(); }

void takeScreenshots() {
    std::string pagePath;
    std::string windowPath;
    os::FileHandle pageFile = os::noFile;
    os::FileHandle windowFile = os::noFile;
    bool written = makeNewPair(picturesFolder(), pagePath, windowPath, pageFile, windowFile);
    if (written) {
        written = writeBytes(pageFile, palettePng(window::shownPicture(), screenWidth, screenHeight, egaPalette, 16, -1));
        std::vector<uint32_t> windowPixels;
        int width = 0;
        int height = 0;
        const bool captured = written && window::captureWindow(windowPixels, width, height, false);
        const bool windowWritten =
            writeBytes(windowFile, captured ? colourPng(windowPixels.data(), width, height) : std::vector<uint8_t>());
        written = written && (windowWritten || !captured);
        // No half-written or empty pictures are left behind.
        if (!windowWritten) os::removeFile(windowPath);
        if (!written) os::removeFile(pagePath);
    }
    if (written) {
        std::fprintf(stderr, "screenshot: %s\n", pagePath.c_str());
        const size_t slash = pagePath.rfind('/');
        overlayShowNotice("SCREENSHOT " + pagePath.substr(slash == std::string::npos ? 0 : slash + 1),
                          window::machineClock());
    } else {
        std::fprintf(stderr, "screenshot: could not write a new picture in %s\n", picturesFolder().c_str());
        overlayShowNotice("NO SCREENSHOT: CANNOT WRITE THERE", window::machineClock());
    }
}

}  // namespace tiltblox::desktop
