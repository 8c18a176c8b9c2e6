// firstframe.cpp - times a program from its start until its first picture shows on an X
// display whose root window is black: becomes the program itself (so that its process is the
// program's), while a helper process watches the middle row of the screen.
//
// usage: tiltblox-firstframe REPORT PROGRAM [ARGUMENT...]
//   writes "shown MILLISECONDS" to REPORT once anything not black shows in the middle row of
//   the screen ("shown none" when nothing did within 20 seconds).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace tiltblox::firstframe {

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether anything in row y of the screen is not black.
bool rowShowsSomething(Display* display, Window root, int width, int y) {
    XImage* image = XGetImage(display, root, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int x = 0; x < width && !found; ++x) found = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return found;
}

void watch(const char* report, int64_t started) {
    Display* display = XOpenDisplay(nullptr);
    double shownMs = -1;
    if (display != nullptr) {
        const Window root = DefaultRootWindow(display);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int middle = DisplayHeight(display, DefaultScreen(display)) / 2;
        while (monotonicNs() - started < 20000000000) {
            if (rowShowsSomething(display, root, width, middle)) {
                shownMs = static_cast<double>(monotonicNs() - started) / 1e6;
                break;
            }
            timespec pause{0, 500000};
            nanosleep(&pause, nullptr);
        }
        XCloseDisplay(display);
    }
    if (FILE* out = std::fopen(report, "w")) {
        if (shownMs >= 0)
            std::fprintf(out, "shown %.1f\n", shownMs);
        else
            std::fprintf(out, "shown none\n");
        std::fclose(out);
    }
}

int run(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiltblox-firstframe REPORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int64_t started = monotonicNs();
    const pid_t watcher = fork();
    if (watcher == 0) {
        watch(argv[1], started);
        _exit(0);
    }
    execvp(argv[2], argv + 2);
    std::perror("tiltblox-firstframe");
    return 127;
}

}  // namespace tiltblox::firstframe

int main(int argc, char** argv) { return tiltblox::firstframe::run(argc, argv); }
