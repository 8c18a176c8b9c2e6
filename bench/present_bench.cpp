// present_bench.cpp - the cost of turning a page into the window's sharp-scaled picture: whole, and a few rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/scaling.h"

namespace tiltblox {
namespace {

// The game picture as a page, and the palette as the window texture takes it.
struct Frame {
    std::vector<uint8_t> page;
    uint32_t palette[16];
};

const Frame& gamePicture() {
    static Frame frame;
    if (frame.page.empty()) {
        headless::reset();
        if (chdir(TILTBLOX_PICTURE_DIR) == 0) loadPicture("TILTBLOX.OV0", 0, 0);
        frame.page.assign(pagePixels(0), pagePixels(0) + pagePixelCount);
        argbPalette(egaPalette, frame.palette);
    }
    return frame;
}

// Window pictures of the sizes a desktop gives: 1152 x 864 (the bench window), exactly twice
// the page (1280 x 700) and a full-screen 1440 x 1080.
void scaledSize(const benchmark::State& state, int& width, int& height) {
    width = static_cast<int>(state.range(0));
    height = static_cast<int>(state.range(1));
}

// A window of the benchmark's size, its scaling planned for the game picture's palette.
struct ScaledWindow {
    int width = 0, height = 0;
    PageScaling scaling;
    std::vector<uint32_t> out;
};

ScaledWindow scaledWindow(const benchmark::State& state, const Frame& frame) {
    ScaledWindow window;
    scaledSize(state, window.width, window.height);
    planScaling(window.scaling, window.width, window.height, frame.palette);
    window.out.resize(static_cast<size_t>(window.width) * window.height);
    return window;
}

// The whole picture, as after a page switch or a new window size.
void scaleWholePage(benchmark::State& state) {
    const Frame& frame = gamePicture();
    auto [width, height, scaling, out] = scaledWindow(state, frame);
    for (auto _ : state) {
        scaleRows(frame.page.data(), scaling, 0, height - 1, out.data(), width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(scaleWholePage)->Args({1152, 864})->Args({1280, 700})->Args({1440, 1080});

// A block one row further down the ramp: 20 rows differ from the last frame. The search
// for them, and the scaling of the window rows they show, as each such frame costs.
void scaleAFewChangedRows(benchmark::State& state) {
    const Frame& frame = gamePicture();
    auto [width, height, scaling, out] = scaledWindow(state, frame);
    std::vector<uint8_t> now = frame.page;
    for (int y = 150; y < 170; ++y)
        for (int x = 300; x < 340; ++x) now[y * screenWidth + x] ^= 5;
    int first = 0, last = 0, top = 0, bottom = 0;
    for (auto _ : state) {
        if (changedRows(now.data(), frame.page.data(), screenHeight, first, last) &&
            scaledRowsOf(scaling, first, last, top, bottom))
            scaleRows(now.data(), scaling, top, bottom, out.data() + static_cast<size_t>(top) * width, width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = bottom - top + 1;
}
BENCHMARK(scaleAFewChangedRows)->Args({1152, 864})->Args({1280, 700})->Args({1440, 1080});

// The tables made again for a new window size.
void planForANewSize(benchmark::State& state) {
    const Frame& frame = gamePicture();
    int width = 0, height = 0;
    scaledSize(state, width, height);
    PageScaling scaling;
    for (auto _ : state) {
        planScaling(scaling, width, height, frame.palette);
        benchmark::DoNotOptimize(scaling.blends.data());
    }
    state.counters["tables"] = static_cast<double>(scaling.blends.size() / 256);
}
BENCHMARK(planForANewSize)->Args({1152, 864})->Args({1440, 1080});

// A page written again with what it held: the search finds nothing to convert.
void searchAnUnchangedPage(benchmark::State& state) {
    const Frame& frame = gamePicture();
    std::vector<uint8_t> same = frame.page;
    int first = 0, last = 0;
    for (auto _ : state) {
        bool changed = changedRows(frame.page.data(), same.data(), screenHeight, first, last);
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(searchAnUnchangedPage);

}  // namespace
}  // namespace tiltblox
