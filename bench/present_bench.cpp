// present_bench.cpp - the cost of turning a page into window pixels: whole, and a few rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/present.h"

namespace tiltblox {
namespace {

// The game picture as a page, and the palette as the window texture takes it.
struct Frame {
    std::vector<uint8_t> page;
    uint32_t palette[16];
    std::vector<uint32_t> pixels;
};

const Frame& gamePicture() {
    static Frame frame;
    if (frame.page.empty()) {
        headless::reset();
        if (chdir(TILTBLOX_PICTURE_DIR) == 0) loadPicture("TILTBLOX.OV0", 0, 0);
        frame.page.assign(pagePixels(0), pagePixels(0) + pagePixelCount);
        sdl::argbPalette(egaPalette, frame.palette);
        frame.pixels.assign(pagePixelCount, 0);
    }
    return frame;
}

void convertWholePage(benchmark::State& state) {
    Frame frame = gamePicture();
    for (auto _ : state) {
        sdl::convertRows(frame.page.data(), frame.palette, frame.pixels.data(), 0, screenHeight - 1);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pagePixelCount);
}
BENCHMARK(convertWholePage);

// A block one row further down the ramp: 20 rows differ from the last frame. The search
// for them and their conversion, as each such frame costs.
void convertAFewChangedRows(benchmark::State& state) {
    Frame frame = gamePicture();
    std::vector<uint8_t> before = frame.page;
    for (int y = 150; y < 170; ++y)
        for (int x = 300; x < 340; ++x) frame.page[y * screenWidth + x] ^= 5;
    int first = 0, last = 0;
    for (auto _ : state) {
        if (sdl::changedRows(frame.page.data(), before.data(), screenHeight, first, last))
            sdl::convertRows(frame.page.data(), frame.palette, frame.pixels.data(), first, last);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = last - first + 1;
}
BENCHMARK(convertAFewChangedRows);

// The converted page enlarged by whole pixels for a window of about 1152 x 864 (two across,
// three down): whole, as after a page switch, and the 20 rows of a moving block.
void enlargeRowsForTheWindow(benchmark::State& state) {
    Frame frame = gamePicture();
    sdl::convertRows(frame.page.data(), frame.palette, frame.pixels.data(), 0, screenHeight - 1);
    std::vector<uint32_t> enlarged(static_cast<size_t>(pagePixelCount) * 6);
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        sdl::enlargeRows(frame.pixels.data(), 150, 150 + rows - 1, 2, 3, enlarged.data());
        benchmark::DoNotOptimize(enlarged.data());
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(enlargeRowsForTheWindow)->Arg(20)->Arg(200);

// A page written again with what it held: the search finds nothing to convert.
void searchAnUnchangedPage(benchmark::State& state) {
    const Frame& frame = gamePicture();
    std::vector<uint8_t> same = frame.page;
    int first = 0, last = 0;
    for (auto _ : state) {
        bool changed = sdl::changedRows(frame.page.data(), same.data(), screenHeight, first, last);
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(searchAnUnchangedPage);

}  // namespace
}  // namespace tiltblox
