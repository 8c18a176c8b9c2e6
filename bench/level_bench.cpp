// level_bench.cpp - a whole level 1 played without keys on the headless machine: how many
// seconds of game time pass per second of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "picturefolder.h"
#include "sim/scenario.h"

namespace {

namespace fs = std::filesystem;

using tiltblox::bench::PictureFolder;

constexpr double ticksPerSecond = 1193182.0 / 65536.0;

// From the title prompt (one key) to the prompt after the level end, where the script has
// run out; the tick limit only guards against a level that never ends.
void levelOneWithoutKeys(benchmark::State& state) {
    PictureFolder folder("tiltblox-bench-");
    std::vector<tiltblox::headless::ScriptKey> keys;
    std::string error;
    if (!tiltblox::headless::parseKeyScript("wait space\n", keys, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double virtualSeconds = 0;
    std::string reason;
    for (auto _ : state) {
        tiltblox::headless::reset();
        tiltblox::headless::setStartClock(10, 0, 0, 0);
        tiltblox::headless::setKeys(keys);
        tiltblox::headless::setStopTick(static_cast<uint64_t>(ticksPerSecond * 3600));
        tiltblox::sim::RunResult result = tiltblox::sim::runProgram();
        virtualSeconds += result.ticks / ticksPerSecond;
        reason = result.reason;
    }
    state.counters["game_s_per_run"] = benchmark::Counter(virtualSeconds / static_cast<double>(state.iterations()));
    state.counters["game_s_per_wall_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
    state.SetLabel("stopped: " + reason);
}

BENCHMARK(levelOneWithoutKeys)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
