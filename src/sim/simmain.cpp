// simmain.cpp - tiltblox-sim: runs the game on the headless machine from a key script and
// writes screenshots and the sound log; the same arguments always give the same output.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/recording.h"
#include "platform/platform_internal.h"
#include "sim/scenario.h"
#include "sim/video.h"

namespace {

using namespace tiltblox;

// Turns a command line into one run of the game through sim::runProgram(), then into files, a
// printed result and an exit status. Options are gathered first, and combinations that clash are
// refused after the loop. The machine is then reset, and the replay or recording, clock, keys,
// stop tick and picture requests are handed over before the run starts. Afterwards the sound log
// is written and failed pictures are reported; a replay prints its verdict, another run its tick
// count and stop reason. Bad arguments and file trouble go through fail().
const char* const usage =
    "usage: tiltblox-sim [--clock HH:MM:SS.hh] [--keys FILE] [--shot WHEN:FILE.png]...\n"
    "                    [--pages WHEN:PREFIX]... [--sound FILE] [--until TICK]\n"
    "                    [--record FILE | --replay FILE [--video OUT.mp4]]\n"
    "  WHEN is a tick count or \"end\"; the game runs in the current directory.\n"
    "  --record writes a recording of the run; --replay plays one back instead of keys and\n"
    "  prints score=N level=N ticks=N verdict=ok, or where and why the replay went astray\n"
    "  (exit status 1), or where a recording cut short ends (exit status 3); --video makes a\n"
    "  video of it with its sound (960 x 720, a frame every tick) through ffmpeg.\n";

// Returns the status instead of exiting, so main() can write `return fail(...)`. Status 2 stays
// apart from the 1 and 3 that a replay's verdict gives.
int fail(const std::string& message) {
    std::fprintf(stderr, "tiltblox-sim: %s\n", message.c_str());
    return 2;
}

bool parseTick(const std::string& text, uint64_t& tick) {
    // Twelve digits at most keeps the sum far below the 64-bit limit, so the loop needs no
    // overflow check. Leading zeros are accepted: "0042" gives 42.
    if (text.empty() || text.size() > 12) return false;
    tick = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        tick = tick * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// WHEN:TARGET with WHEN a tick or "end".
bool parseRequest(const std::string& text, uint64_t& tick, std::string& target) {
    // The split is at the first colon, so a target may hold more of them: "end:a:b.png" gives the
    // target "a:b.png". A missing colon or an empty target is refused.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    std::string when = text.substr(0, colon);
    target = text.substr(colon + 1);
    if (when == "end") {
        // The largest value stands for the end of the run. It cannot clash with a typed tick,
        // which parseTick() limits to twelve digits.
        tick = UINT64_MAX;
        return true;
    }
    return parseTick(when, tick);
}

const char* kindName(SoundKind kind) {
    switch (kind) {
        case SoundKind::tone: return "tone";
        case SoundKind::silence: return "silence";
        case SoundKind::bell: return "bell";
    }
    // Reached only by a value outside the listed kinds; it keeps the function returning a valid
    // string.
    return "silence";
}

// Reads a key script whole; false for a folder, a missing file or a read error. Scripts are
// small: anything over a few megabytes is refused as well.
bool readScript(const std::string& path, std::string& text, size_t limit = 64u << 20) {
    std::error_code error;
    // Opening a folder can succeed on Linux and fail only at the first read, so the type is
    // checked first. The error_code form reports a missing path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Stops at most one buffer past the limit, so a huge file is not read whole. The size test
        // after the loop turns this early exit into a failure.
        if (text.size() > limit) break;
    }
    bool ok = !std::ferror(file) && text.size() <= limit;
    std::fclose(file);
    return ok;
}

// One --shot or --pages option, kept until the machine has been reset and can take it. `pages`
// decides whether `target` is a prefix or a single file name.
struct Request {
    bool pages;
    uint64_t tick;
    std::string target;
};

}  // namespace

int main(int argc, char** argv) {
    // The start clock is fixed at 10:00:00.00 rather than taken from the host, so runs without
    // --clock repeat too.
    int hours = 10, minutes = 0, seconds = 0, hundredths = 0;
    std::string keysFile, soundFile, recordFile, replayFile, videoFile;
    std::vector<Request> requests;
    // Zero means that no --until was given, which is why the option itself refuses 0.
    uint64_t untilTick = 0;

    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (option != "--clock" && option != "--keys" && option != "--shot" && option != "--pages" &&
            option != "--sound" && option != "--until" && option != "--record" && option != "--replay" && option != "--video") {
            std::fputs(usage, stderr);
            return fail("unknown argument \"" + option + "\"");
        }
        // The options that get this far take one value each. The next argument is taken as it
        // stands, even when it looks like an option: "--keys --sound" names a script called
        // "--sound".
        if (i + 1 >= argc) return fail(option + " needs a value");
        std::string value = argv[++i];
        if (option == "--clock") {
            if (!sim::parseClockText(value, hours, minutes, seconds, hundredths))
                return fail("--clock wants HH:MM:SS.hh, not \"" + value + "\"");
        } else if (option == "--keys") {
            keysFile = value;
        } else if (option == "--sound") {
            soundFile = value;
        } else if (option == "--record") {
            recordFile = value;
        } else if (option == "--replay") {
            replayFile = value;
        } else if (option == "--video") {
            videoFile = value;
        } else if (option == "--until") {
            if (!parseTick(value, untilTick) || untilTick == 0)
                return fail("--until wants a tick count above 0, not \"" + value + "\"");
        } else {
            Request request{option == "--pages", 0, ""};
            if (!parseRequest(value, request.tick, request.target))
                return fail(option + " wants WHEN:" + (request.pages ? "PREFIX" : "FILE.png") +
                            " with WHEN a tick or end, not \"" + value + "\"");
            requests.push_back(request);
        }
    }

    std::vector<headless::ScriptKey> keys;
    if (!keysFile.empty()) {
        std::string text;
        if (!readScript(keysFile, text)) return fail("cannot read the key script " + keysFile);
        std::string error;
        if (!headless::parseKeyScript(text, keys, error)) return fail(keysFile + ": " + error);
    }

    // Tested after the loop so that the order of the options does not matter.
    if (!replayFile.empty() && (!keysFile.empty() || !recordFile.empty()))
        return fail("--replay takes its keys from the recording: no --keys or --record with it");

    if (!videoFile.empty() && replayFile.empty()) return fail("--video makes a video of a recording: --replay FILE");
    if (!videoFile.empty()) {
        std::string bytes, error;
        if (!readScript(replayFile, bytes, recording::fileLimit)) return fail("cannot read the recording " + replayFile);
        // The video is made by replays of its own, which reset the machine themselves. It
        // therefore comes before the setup below, and the recording is then played once more for
        // the verdict and any log or pictures asked for.
        if (!sim::renderVideo(bytes, videoFile, sim::VideoShape{}, error)) return fail(error);
    }

    // The reset has to precede the capture and set calls, which prepare the state that
    // runProgram() starts from.
    headless::reset();
    if (!replayFile.empty()) {
        std::string bytes, error;
        if (!readScript(replayFile, bytes, recording::fileLimit)) return fail("cannot read the recording " + replayFile);
        if (!capture::startReplay(bytes, error)) return fail(replayFile + ": " + error);
    }
    if (!recordFile.empty()) {
        std::FILE* out = std::fopen(recordFile.c_str(), "wb");
        if (out == nullptr || !capture::startRecording(out, "made=tiltblox-sim\n"))
            return fail("cannot write the recording " + recordFile);
    }
    headless::setStartClock(hours, minutes, seconds, hundredths);
    headless::setKeys(keys);
    headless::setStopTick(untilTick);
    for (const Request& request : requests) {
        if (request.pages) headless::requestPages(request.tick, request.target);
        else headless::requestShot(request.tick, request.target);
    }

    sim::RunResult result{"", 0, 0};
    try {
        result = sim::runProgram();
    } catch (const std::exception& error) {
        // Planned stops and an escaped new game come back from runProgram() as results, so only
        // other standard exceptions arrive here.
        return fail(std::string("the program failed: ") + error.what());
    }

    if (!soundFile.empty()) {
        std::string text;
        for (const SoundLogEntry& entry : soundLog()) {
            // One line per sound: tick, kind, frequency and length in units, separated by spaces.
            text += std::to_string(entry.tick) + " " + kindName(entry.kind) + " " +
                    std::to_string(entry.frequency) + " " + std::to_string(entry.units) + "\n";
        }
        std::ofstream out(soundFile, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffered text, so a full disk may show only now; the stream is
        // tested after it for that reason.
        out.close();
        if (!out) return fail("cannot write the sound log " + soundFile);
    }

    // Comes before the verdict, so a picture that could not be written gives status 2 even when
    // the replay went well. Only the first such picture is named.
    if (!headless::unwrittenShots().empty()) return fail("cannot write the picture " + headless::unwrittenShots().front());

    if (!replayFile.empty()) {
        const capture::Verdict& verdict = capture::verdict();
        capture::stop();
        // Indexed by verdict.state, so the names must keep the order of the states in
        // capture::Verdict.
        const char* names[] = {"none", "running", "ok", "astray", "cut"};
        std::string score = numberToText(game.score);
        STRIP(score);
        std::printf("score=%s level=%d ticks=%llu verdict=%s\n", score.c_str(), game.level,
                    static_cast<unsigned long long>(result.ticks), names[verdict.state]);
        if (verdict.state == capture::Verdict::astray || verdict.state == capture::Verdict::cut ||
            verdict.state == capture::Verdict::running) {
            // A replay still running was stopped from outside, for instance by --until, and has no
            // reason of its own; one is made from the stop reason.
            const std::string why = verdict.state == capture::Verdict::running
                                        ? "the run stopped (" + result.reason + ") before the recording's end"
                                        : verdict.why;
            std::printf("at tick %llu, after %llu records and %llu checks: %s\n",
                        static_cast<unsigned long long>(verdict.tick), static_cast<unsigned long long>(verdict.records),
                        static_cast<unsigned long long>(verdict.checks), why.c_str());
        }
        // 0 for ok and 3 for a recording cut short; the other states, a run stopped early among
        // them, give 1.
        return verdict.state == capture::Verdict::ok ? 0 : verdict.state == capture::Verdict::cut ? 3 : 1;
    }
    capture::ended(result.reason != "exit", result.status);  // a run stopped by the script ends from outside
    capture::stop();
    std::printf("ticks=%llu stopped=%s\n", static_cast<unsigned long long>(result.ticks), result.reason.c_str());
    // Running out of keys or reaching the --until tick is a planned stop and counts as success.
    // Otherwise the program's own status is passed on.
    return result.reason == "keys" || result.reason == "until" ? 0 : result.status;
}
