// cubes_bench.cpp - what one cube search costs on a busy bin grid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "game.h"
#include "platform/headless/headless.h"

namespace tiltblox {
namespace {

// The play field as start-up leaves it, with every bin cell taken: blocks of all five
// colours, obstacles and walls, laid out so that a few squares are cubes.
void prepareBusyGrid() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    if (chdir(TILTBLOX_PICTURE_DIR) != 0) return;
    headless::reset();
    resetGameState();
    enterGraphicsMode();
    preparePlayField();
    for (int i = 1; i <= 10; ++i) {
        for (int j = 1; j <= 10; ++j) {
            const int kind = (i * 7 + j * 3 + (i * j) % 4) % 9;
            const int x = tables.binX[i];
            const int y = tables.binY[j];
            if (kind <= 4) {
                drawSprite(x, y, sprites.cellSprites[kind + 1]);
            } else if (kind <= 6) {
                drawSprite(x, y, sprites.cellSprites[7]);
            } else if (kind == 7) {
                floodFill(x + 5, y + 5, 1, 7);
            }
        }
    }
    for (int i = 4; i <= 5; ++i) {
        for (int j = 7; j <= 8; ++j) drawSprite(tables.binX[i], tables.binY[j], sprites.cellSprites[2]);
    }
}

void findCubesOnABusyGrid(benchmark::State& state) {
    prepareBusyGrid();
    for (auto _ : state) {
        findCubes();
        benchmark::DoNotOptimize(game.cubeCount);
    }
    state.counters["cubes"] = game.cubeCount;
}
BENCHMARK(findCubesOnABusyGrid);

}  // namespace
}  // namespace tiltblox
