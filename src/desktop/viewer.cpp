// viewer.cpp - the viewer's keys while a recording is watched in the window.
#include "desktop/viewer.h"

#include <string>

#include "desktop/overlay.h"
#include "platform/backend.h"
#include "platform/window.h"

namespace tiltblox::desktop {

namespace {

struct Viewer {
    bool on = false;
    int speed = 1;
    bool paused = false;
};
Viewer viewer;

void showViewerState() {
    if (viewer.paused) overlayShowViewer("PAUSED: SPACE GOES ON");
    else if (viewer.speed > 1) overlayShowViewer(std::to_string(viewer.speed) + " TIMES AS FAST");
    else overlayShowViewer("");
}

}  // namespace

void startViewer() { viewer = Viewer{true, 1, false}; }
bool viewing() { return viewer.on; }

bool viewerKey(PhysicalKey key) {
    if (!viewer.on) return false;
    switch (key) {
    case PhysicalKey::space:
        viewer.paused = !viewer.paused;
        window::standStill(viewer.paused);
        break;
    case PhysicalKey::right:
        viewer.speed = viewer.speed == 1 ? 4 : viewer.speed == 4 ? 16 : 1;
        window::runClockFaster(viewer.speed);
        break;
    case PhysicalKey::left:
        if (viewer.paused) window::standStill(false);
        viewer.paused = false;
        showViewerState();
        throw WatchAgain{};
    case PhysicalKey::escape:
        backend::exitProcess(0);
    default:
        return false;  // the window's own keys work as ever; the game's keys are the recording's
    }
    showViewerState();
    return true;
}


}  // namespace tiltblox::desktop
