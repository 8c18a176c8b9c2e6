// level_bench.cpp - a whole level 1 played without keys on the headless machine: how many
// seconds of game time pass per second of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "sim/scenario.h"

namespace {

namespace fs = std::filesystem;

// A temporary current folder holding the two pictures, for the length of the run.
struct PictureFolder {
    PictureFolder() {
        previous = fs::current_path();
        path = fs::temp_directory_path() / ("tiltblox-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        for (const char* name : {"TILTBLOX.OV0", "TILTBLOX.OV1"}) {
            fs::copy_file(fs::path(TILTBLOX_PICTURE_DIR) / name, path / name, fs::copy_options::overwrite_existing);
        }
        fs::current_path(path);
    }
    ~PictureFolder() {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(path, ignored);
    }
    fs::path previous;
    fs::path path;
};

constexpr double ticksPerSecond = 1193182.0 / 65536.0;

// From the title prompt (one key) to the prompt after the level end, where the script has
// run out; the tick limit only guards against a level that never ends.
void levelOneWithoutKeys(benchmark::State& state) {
    PictureFolder folder;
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
