// screenshot.cpp - F12: the shown page as a 640 x 350 PNG, and the window's picture at its own
// size, into the player's pictures folder, named by the date and time.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "desktop/overlay.h"
#include "desktop/screenshot.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/shared/png.h"

namespace tiltblox::sdl {

namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The pictures folder named in the player's user-dirs file, as xdg-user-dir reads it:
// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path; empty when there is none.
std::string userDirsPictures(const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return "";
        std::string value = line.substr(key.size(), end - key.size());
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            return "";
        return value;
    }
    return "";
}

// The moment in the file names: 2026-12-18_14-05-09, unique within this run.
std::string uniqueStem(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string stem = folder + "/tiltblox-" + stamp;
    for (int n = 2; n < 100; ++n) {
        struct stat info;
        if (stat((stem + ".png").c_str(), &info) != 0) break;
        stem = folder + "/tiltblox-" + stamp + "-" + std::to_string(n);
    }
    return stem;
}

}  // namespace

std::string picturesFolder() {
    const std::string home = environment("HOME");
    const std::string named = environment("XDG_PICTURES_DIR");
    if (isFolder(named)) return named;
    const std::string listed = userDirsPictures(home);
    if (isFolder(listed)) return listed;
    return isFolder(home) ? home : ".";
}

void takeScreenshots() {
    const std::string stem = uniqueStem(picturesFolder());
    const std::string pagePath = stem + ".png";
    const std::string windowPath = stem + "-window.png";
    bool written = writePalettePng(videoShownPicture(), screenWidth, screenHeight, egaPalette, 16, -1, pagePath);
    std::vector<uint32_t> window;
    int width = 0;
    int height = 0;
    if (written && videoCaptureWindow(window, width, height, false))
        written = writeColourPng(window.data(), width, height, windowPath);
    if (written) {
        std::fprintf(stderr, "screenshot: %s\n", pagePath.c_str());
        const size_t slash = pagePath.rfind('/');
        overlayShowNotice("SCREENSHOT " + pagePath.substr(slash == std::string::npos ? 0 : slash + 1));
    } else {
        std::fprintf(stderr, "screenshot: could not write %s\n", pagePath.c_str());
        overlayShowNotice("NO SCREENSHOT: CANNOT WRITE THERE");
    }
}

}  // namespace tiltblox::sdl
