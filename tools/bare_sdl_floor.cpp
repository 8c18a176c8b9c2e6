// bare_sdl_floor.cpp - the least an SDL2 program can do to keep a 640 x 350 page on screen:
// every display refresh it turns a page of EGA colour indexes into the window texture and
// presents it with vsync. The cost of the real game is measured against this floor.
//
// usage: tiltblox-floor [SECONDS [WIDTH HEIGHT]]   (defaults: 60 s, a 640 x 350 window)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tiltblox::floor {

constexpr int pageWidth = 640;
constexpr int pageHeight = 350;

constexpr uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint8_t page[pageWidth * pageHeight];

// A page that changes a little every frame, as a page in play does: coloured bands with one
// block moving across them.
void drawPage(uint64_t frame) {
    for (int y = 0; y < pageHeight; y++) {
        for (int x = 0; x < pageWidth; x++) page[y * pageWidth + x] = static_cast<uint8_t>(1 + (y / 25) % 15);
    }
    int blockX = static_cast<int>(frame * 4 % (pageWidth - 32));
    for (int y = 150; y < 182; y++) {
        for (int x = blockX; x < blockX + 32; x++) page[y * pageWidth + x] = 14;
    }
}

long argumentOr(int argc, char** argv, int index, long fallback) {
    if (index >= argc) return fallback;
    char* end = nullptr;
    long value = std::strtol(argv[index], &end, 10);
    if (*argv[index] == '\0' || *end != '\0' || value <= 0 || value > 100000) {
        std::fprintf(stderr, "tiltblox-floor: bad number '%s'\n", argv[index]);
        std::exit(2);
    }
    return value;
}

int run(int argc, char** argv) {
    long seconds = argumentOr(argc, argv, 1, 60);
    int windowWidth = static_cast<int>(argumentOr(argc, argv, 2, pageWidth));
    int windowHeight = static_cast<int>(argumentOr(argc, argv, 3, pageHeight));

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tiltblox-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("TILTBLOX floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          windowWidth, windowHeight, 0);
    if (!window) {
        std::fprintf(stderr, "tiltblox-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "tiltblox-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, pageWidth, pageHeight);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pageWidth, pageHeight);
    if (!texture) {
        std::fprintf(stderr, "tiltblox-floor: %s\n", SDL_GetError());
        return 1;
    }

    // Where vsync does not hold the frames back (a virtual display), keep to the refresh rate.
    SDL_DisplayMode mode;
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    const uint64_t counterHz = SDL_GetPerformanceFrequency();
    const uint64_t framePeriod = counterHz / static_cast<uint64_t>(refresh);
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t stop = start + static_cast<uint64_t>(seconds) * counterHz;
    uint64_t frames = 0, paced = 0;
    uint64_t nextFrame = start;

    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);

    bool running = true;
    while (running && SDL_GetPerformanceCounter() < stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        drawPage(frames);
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < pageHeight; y++) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < pageWidth; x++) row[x] = 0xFF000000u | palette[page[y * pageWidth + x]];
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        frames++;

        nextFrame += framePeriod;
        uint64_t now = SDL_GetPerformanceCounter();
        if (now + counterHz / 2000 < nextFrame) {
            SDL_Delay(static_cast<uint32_t>((nextFrame - now) * 1000 / counterHz));
            paced++;
        } else if (now > nextFrame + framePeriod) {
            nextFrame = now;  // fell behind: start counting again from here
        }
    }
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(counterHz);
    std::printf("floor: renderer %s, %d Hz display, %llu frames in %.1f s (%.1f per second), %llu paced by sleep\n",
                info.name, refresh, static_cast<unsigned long long>(frames), elapsed,
                static_cast<double>(frames) / elapsed, static_cast<unsigned long long>(paced));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace tiltblox::floor

int main(int argc, char** argv) { return tiltblox::floor::run(argc, argv); }
