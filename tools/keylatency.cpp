// keylatency.cpp - times key presses on an X display until they show: presses a key through
// the XTEST extension and watches one pixel of the screen until it changes.
//
// usage: tiltblox-keylatency X Y COUNT KEY...
//   presses the KEYs (X key names such as Right, Left, space) in turn COUNT times, each a
//   random 60 to 200 ms after the last one showed, and prints for each press
//   "press NANOSECONDS shown NANOSECONDS" (monotonic clock; shown 0 when nothing changed
//   within a second).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace tiltblox::keylatency {

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleepNs(int64_t ns) {
    timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    nanosleep(&pause, nullptr);
}

unsigned long pixelAt(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

int run(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: tiltblox-keylatency X Y COUNT KEY...\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "tiltblox-keylatency: cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "tiltblox-keylatency: the display has no XTEST\n");
        return 1;
    }
    std::vector<KeyCode> keys;
    for (int i = 4; i < argc; i++) {
        KeySym sym = XStringToKeysym(argv[i]);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "tiltblox-keylatency: no key '%s'\n", argv[i]);
            return 2;
        }
        keys.push_back(code);
    }
    const Window root = DefaultRootWindow(display);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> gapMs(60, 200);

    for (int i = 0; i < count; i++) {
        sleepNs(static_cast<int64_t>(gapMs(random)) * 1000000);
        const unsigned long before = pixelAt(display, root, x, y);
        const KeyCode key = keys[static_cast<size_t>(i) % keys.size()];
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const int64_t pressed = monotonicNs();
        int64_t shown = 0;
        while (monotonicNs() - pressed < 1000000000) {
            if (pixelAt(display, root, x, y) != before) {
                shown = monotonicNs();
                break;
            }
            sleepNs(200000);
        }
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        std::printf("press %lld shown %lld\n", static_cast<long long>(pressed), static_cast<long long>(shown));
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}

}  // namespace tiltblox::keylatency

int main(int argc, char** argv) { return tiltblox::keylatency::run(argc, argv); }
