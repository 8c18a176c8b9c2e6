// presentcount.cpp - counts the frames a program presents through SDL2, for the footprint
// measurement. Loaded with LD_PRELOAD, it passes every SDL_RenderPresent on and, about once a
// second, appends "SECONDS FRAMES" (time of day, frames so far) to the file named by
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

PresentFunction realPresent() {
    static PresentFunction real = [] {
        void* symbol = dlsym(RTLD_NEXT, "SDL_RenderPresent");
        PresentFunction function = nullptr;
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    return real;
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

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (PresentFunction present = realPresent()) present(renderer);
    frames++;
    const double now = timeOfDay();
    if (now - lastWrite >= 1.0) {
        lastWrite = now;
        note(now);
    }
}
