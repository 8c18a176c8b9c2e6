// presentcount.cpp - counts the frames a program presents through SDL2, for the footprint
// measurement. Loaded with LD_PRELOAD, it passes every SDL_RenderPresent and every update of
// a window's own pixels (SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects) on and, about
// once a second, appends "SECONDS FRAMES" (time of day, frames so far) to the file named by
// TILTBLOX_PRESENT_LOG.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);
using UpdateFunction = int (*)(SDL_Window*);
using UpdateRectsFunction = int (*)(SDL_Window*, const SDL_Rect*, int);

template <typename Function>
Function real(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

uint64_t frames = 0;
double lastWrite = 0;

double timeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void note(double now) {
    const char* path = std::getenv("TILTBLOX_PRESENT_LOG");
    if (path == nullptr || *path == '\0') return;
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%.3f %llu\n", now, static_cast<unsigned long long>(frames));
        std::fclose(log);
    }
}

// A frame shown: counted, and the count noted about once a second (the first at once, so
// that the log tells when the first frame came).
void counted() {
    frames++;
    const double now = timeOfDay();
    if (frames == 1 || now - lastWrite >= 1.0) {
        lastWrite = now;
        note(now);
    }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const PresentFunction present = real<PresentFunction>("SDL_RenderPresent");
    if (present) present(renderer);
    counted();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const UpdateFunction update = real<UpdateFunction>("SDL_UpdateWindowSurface");
    const int result = update ? update(window) : -1;
    counted();
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static const UpdateRectsFunction update = real<UpdateRectsFunction>("SDL_UpdateWindowSurfaceRects");
    const int result = update ? update(window, rects, count) : -1;
    counted();
    return result;
}
