// recording_bench.cpp - what recording costs: a whole game (a golden replay's keys) played on
// the headless machine, where the game's own work is all there is, without and with its
// recording written; and the replay of that recording.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "picturefolder.h"
#include "sim/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr double ticksPerSecond = 1193182.0 / 65536.0;

using tiltblox::bench::PictureFolder;

std::vector<tiltblox::headless::ScriptKey> gameKeys() {
    std::ifstream in(fs::path(TILTBLOX_SOURCE_DIR) / "tests" / "golden" / "lostgame.keys");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<tiltblox::headless::ScriptKey> keys;
    std::string error;
    tiltblox::headless::parseKeyScript(text.str(), keys, error);
    return keys;
}

void clearGameFiles() {
    for (const char* name : {"TILTBLOX.SAV", "TILTBLOX.SCR", "TILTTEMP"}) std::remove(name);
}

// state.range(0): 0 plays without a recording, 1 writes one to a file as the desktop does.
void wholeGame(benchmark::State& state) {
    PictureFolder folder("tiltblox-recbench-");
    const std::vector<tiltblox::headless::ScriptKey> keys = gameKeys();
    double gameSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        clearGameFiles();
        tiltblox::headless::reset();
        tiltblox::headless::setKeys(keys);
        if (state.range(0) == 1) tiltblox::capture::startRecording(std::fopen("game.tbr", "wb"), "made=bench\n");
        const tiltblox::sim::RunResult result = tiltblox::sim::runProgram();
        tiltblox::capture::ended(result.reason != "exit", result.status);
        tiltblox::capture::stop();
        gameSeconds += result.ticks / ticksPerSecond;
        std::error_code ignored;
        if (state.range(0) == 1) bytes = static_cast<size_t>(fs::file_size("game.tbr", ignored));
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    if (state.range(0) == 1)
        state.counters["bytes_per_game_min"] =
            benchmark::Counter(static_cast<double>(bytes) / (gameSeconds / static_cast<double>(state.iterations()) / 60));
}

BENCHMARK(wholeGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The replay of a recorded game: how many times real time it runs.
void replayOfAGame(benchmark::State& state) {
    PictureFolder folder("tiltblox-recbench-");
    clearGameFiles();
    tiltblox::headless::reset();
    tiltblox::headless::setKeys(gameKeys());
    tiltblox::capture::startRecording(nullptr, "made=bench\n");
    const tiltblox::sim::RunResult played = tiltblox::sim::runProgram();
    tiltblox::capture::ended(played.reason != "exit", played.status);
    const std::string recording = tiltblox::capture::recordedBytes();
    tiltblox::capture::stop();
    double gameSeconds = 0;
    for (auto _ : state) {
        clearGameFiles();
        tiltblox::headless::reset();
        std::string error;
        tiltblox::capture::startReplay(recording, error);
        const tiltblox::sim::RunResult result = tiltblox::sim::runProgram();
        tiltblox::capture::stop();
        gameSeconds += result.ticks / ticksPerSecond;
    }
    state.counters["times_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK(replayOfAGame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
