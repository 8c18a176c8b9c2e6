// recording_test.cpp - whole games recorded on the headless machine and replayed: the replay
// shows, plays and writes exactly what the recorded run did; an altered recording is caught
// where it was altered; a cut one reads up to its last whole record; a hostile one is refused
// with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/recording.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

constexpr double ticksPerSecond = 1193182.0 / 65536.0;

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("<absent>");
}

std::string goldenScript(const std::string& name) {
    return readWhole(fs::path(TILTBLOX_SOURCE_DIR) / "tests" / "golden" / (name + ".keys"));
}

// What a run showed, played and wrote.
struct Outcome {
    std::string line;
    std::vector<std::string> shots;  // PNGs of the shown page at the chosen ticks
    std::string sound;
    std::map<std::string, std::string> files;
};

std::string soundText() {
    std::string text;
    for (const SoundLogEntry& entry : soundLog())
        text += std::to_string(entry.tick) + " " + std::to_string(static_cast<int>(entry.kind)) + " " +
                std::to_string(entry.frequency) + " " + std::to_string(entry.units) + "\n";
    return text;
}

const std::vector<uint64_t> shotTicks = {40, 500, 1500, 3000, 4300, 6000, 9000, 12000, 15000};

void requestShots() {
    for (size_t i = 0; i < shotTicks.size(); ++i) headless::requestShot(shotTicks[i], "shot" + std::to_string(i) + ".png");
    headless::requestShot(UINT64_MAX, "shot-end.png");
}

Outcome collect(const sim::RunResult& result) {
    Outcome outcome;
    // How it stopped is left out: a replay of a run stopped from outside stops by itself.
    outcome.line = "status " + std::to_string(result.status) + " at tick " + std::to_string(result.ticks);
    for (size_t i = 0; i <= shotTicks.size(); ++i) {
        const std::string name = i < shotTicks.size() ? "shot" + std::to_string(i) + ".png" : "shot-end.png";
        outcome.shots.push_back(readWhole(name));
        std::remove(name.c_str());
    }
    outcome.sound = soundText();
    for (const char* name : {savedGameFile, scoreBoardFile, restartMarkerFile}) outcome.files[name] = readWhole(name);
    return outcome;
}

// Plays a key script in the current folder, recording it when asked; the recording's bytes
// come back in `recorded`.
Outcome playScript(const std::string& script, bool record, std::string* recorded = nullptr, uint64_t until = 0) {
    headless::reset();
    test::setKeyScript(script);
    headless::setStopTick(until);
    requestShots();
    if (record) {
        EXPECT_TRUE(capture::startRecording(nullptr, "made=test\n"));
    }
    const sim::RunResult result = sim::runProgram();
    if (record) {
        capture::ended(result.reason != "exit", result.status);
        if (recorded != nullptr) *recorded = capture::recordedBytes();
        capture::stop();
    }
    return collect(result);
}

Outcome replay(const std::string& bytes, capture::Verdict& verdict) {
    headless::reset();
    requestShots();
    std::string error;
    EXPECT_TRUE(capture::startReplay(bytes, error)) << error;
    const sim::RunResult result = sim::runProgram();
    verdict = capture::verdict();
    capture::stop();
    return collect(result);
}

void expectSame(const Outcome& replayed, const Outcome& recorded, const std::string& name) {
    EXPECT_EQ(replayed.line, recorded.line) << name;
    ASSERT_EQ(replayed.shots.size(), recorded.shots.size());
    for (size_t i = 0; i < recorded.shots.size(); ++i)
        EXPECT_TRUE(replayed.shots[i] == recorded.shots[i]) << name << ": the page at shot " << i << " differs";
    EXPECT_TRUE(replayed.sound == recorded.sound) << name << ": the sound log differs";
    for (const auto& [file, content] : recorded.files)
        EXPECT_TRUE(replayed.files.at(file) == content) << name << ": " << file << " differs";
}

struct Game {
    const char* script;  // a golden replay's key script
    const char* after;   // the script whose folder it starts in ("" for a fresh folder)
};

class RecordedGame : public ::testing::TestWithParam<Game> {};

// Played and recorded, then replayed in a folder holding nothing but the pictures: the
// recording alone brings back every page, sound and file, also of a resumed game.
TEST_P(RecordedGame, ReplaysExactlyFromTheRecordingAlone) {
    const Game game = GetParam();
    test::ScratchFolder played;
    if (*game.after != '\0') playScript(goldenScript(game.after), false);
    std::string bytes;
    const Outcome recorded = playScript(goldenScript(game.script), true, &bytes);
    ASSERT_GT(bytes.size(), 100u);

    test::ScratchFolder fresh;
    capture::Verdict verdict;
    const Outcome replayed = replay(bytes, verdict);
    EXPECT_EQ(verdict.state, capture::Verdict::ok) << verdict.why << " at tick " << verdict.tick;
    EXPECT_GT(verdict.checks, 10u) << "a game of minutes is checked every few seconds";
    expectSame(replayed, recorded, game.script);
}

// Recording is invisible: the same run without it shows, plays and writes the same.
TEST_P(RecordedGame, RecordingChangesNothingTheGameDoes) {
    const Game game = GetParam();
    Outcome plain, recorded;
    {
        test::ScratchFolder folder;
        if (*game.after != '\0') playScript(goldenScript(game.after), false);
        plain = playScript(goldenScript(game.script), false);
    }
    {
        test::ScratchFolder folder;
        if (*game.after != '\0') playScript(goldenScript(game.after), false);
        recorded = playScript(goldenScript(game.script), true);
    }
    expectSame(recorded, plain, game.script);
}

INSTANTIATE_TEST_SUITE_P(Games, RecordedGame,
                         ::testing::Values(Game{"lostgame", ""}, Game{"savegame", ""}, Game{"resume", "savegame"},
                                           Game{"skilled", ""}, Game{"quiet", ""}),
                         [](const auto& test) { return std::string(test.param.script); });

// ---------------------------------------------------------------- records, altered and cut

std::vector<recording::Record> recordsOf(const std::string& bytes, std::vector<size_t>* ends = nullptr) {
    recording::Header header;
    std::string error;
    EXPECT_TRUE(recording::readHeader(bytes, header, error)) << error;
    recording::Reader reader;
    recording::startReading(reader, bytes, header);
    std::vector<recording::Record> records;
    recording::Record record;
    while (recording::nextRecord(reader, record)) {
        records.push_back(record);
        if (ends != nullptr) ends->push_back(reader.pos);
    }
    EXPECT_EQ(reader.error, "") << "a whole recording reads to its end";
    return records;
}

std::string rewrite(const std::string& bytes, const std::vector<recording::Record>& records) {
    recording::Header header;
    std::string error;
    recording::readHeader(bytes, header, error);
    recording::Writer writer;
    recording::writeHeader(writer, header.notes);
    for (const recording::Record& record : records) recording::writeRecord(writer, record);
    return writer.out;
}

std::string recordedGame(const char* script) {
    test::ScratchFolder folder;
    std::string bytes;
    playScript(goldenScript(script), true, &bytes);
    return bytes;
}

TEST(Recording, ReadsBackRecordForRecordAsWritten) {
    const std::string bytes = recordedGame("skilled");
    const std::vector<recording::Record> records = recordsOf(bytes);
    ASSERT_GT(records.size(), 100u);
    EXPECT_TRUE(rewrite(bytes, records) == bytes) << "decoding and encoding again gives other bytes";
    EXPECT_EQ(records.back().kind, recording::Kind::fact);
    EXPECT_EQ(records.back().fact, recording::Fact::exitEnd);
}

struct Alteration {
    const char* name;
    int character, scan;  // what the key read as becomes
    int skip;             // the key changed is the first after this many moves of its kind
    int wantScan;         // ... of this scan code
};

class AlteredKey : public ::testing::TestWithParam<Alteration> {};

// One key of a recorded game changed: the replay agrees up to that key and is caught within
// the few seconds to the next check.
TEST_P(AlteredKey, IsCaughtWhereItWasAltered) {
    const Alteration alteration = GetParam();
    const std::string bytes = recordedGame("skilled");
    std::vector<recording::Record> records = recordsOf(bytes);
    int seen = 0;
    uint64_t alteredTick = 0;
    size_t altered = records.size();
    for (size_t i = 0; i < records.size() && altered == records.size(); ++i) {
        recording::Record& record = records[i];
        const bool key = record.kind == recording::Kind::key || record.kind == recording::Kind::sameKey ||
                         record.kind == recording::Kind::keyWait;
        if (!key || record.scan != alteration.wantScan || seen++ < alteration.skip) continue;
        record.character = alteration.character;
        record.scan = alteration.scan;
        if (record.kind == recording::Kind::sameKey) record.kind = recording::Kind::key;
        alteredTick = record.tick;
        altered = i;
    }
    ASSERT_LT(altered, records.size()) << "the recording has no such key";
    // The keys after it keep what they were.
    for (size_t i = altered + 1; i < records.size(); ++i)
        if (records[i].kind == recording::Kind::sameKey) records[i].kind = recording::Kind::key;

    test::ScratchFolder folder;
    capture::Verdict verdict;
    replay(rewrite(bytes, records), verdict);
    ASSERT_EQ(verdict.state, capture::Verdict::astray) << "the altered recording passed: " << verdict.why;
    EXPECT_GE(verdict.tick, alteredTick) << "caught before the altered key: " << verdict.why;
    EXPECT_LE(static_cast<double>(verdict.tick), alteredTick + 6 * ticksPerSecond)
        << "caught only long after the altered key (tick " << alteredTick << "): " << verdict.why;
    EXPECT_FALSE(verdict.why.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, AlteredKey,
                         ::testing::Values(Alteration{"RightBecomesLeft", 0, scanLeft, 3, scanRight},
                                           Alteration{"LeftBecomesRight", 0, scanRight, 2, scanLeft},
                                           Alteration{"SpaceBecomesRight", 0, scanRight, 4, 0x39},
                                           Alteration{"SpaceBecomesNothingMuch", 'q', 0x10, 6, 0x39}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Recording, EveryCutReadsUpToItsLastWholeRecord) {
    const std::string bytes = recordedGame("bonusround");
    std::vector<size_t> ends;
    const std::vector<recording::Record> records = recordsOf(bytes, &ends);
    ASSERT_FALSE(ends.empty());
    recording::Header header;
    std::string error;
    ASSERT_TRUE(recording::readHeader(bytes, header, error));

    size_t whole = 0;  // records ending at or before the cut
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        while (whole < ends.size() && ends[whole] <= cut) whole++;
        recording::Summary summary;
        const bool readable = recording::summarize(bytes.substr(0, cut), summary, error);
        if (cut < header.recordsStart) {
            EXPECT_FALSE(readable) << "a recording cut inside its header at byte " << cut;
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(readable) << "cut at byte " << cut << ": " << error;
        ASSERT_EQ(summary.records, whole) << "cut at byte " << cut;
        ASSERT_EQ(summary.wholeBytes, whole == 0 ? header.recordsStart : ends[whole - 1]) << "cut at byte " << cut;
        ASSERT_EQ(summary.ended, cut == bytes.size()) << "cut at byte " << cut;
    }

    // Replayed, a cut recording runs up to its last whole record and says it was cut.
    for (size_t share : {10, 35, 60, 99}) {
        const size_t cut = header.recordsStart + (bytes.size() - header.recordsStart) * share / 100;
        size_t count = 0;
        while (count < ends.size() && ends[count] <= cut) count++;
        test::ScratchFolder folder;
        capture::Verdict verdict;
        replay(bytes.substr(0, cut), verdict);
        EXPECT_EQ(verdict.state, capture::Verdict::cut) << "cut at " << share << "%: " << verdict.why;
        EXPECT_EQ(verdict.records, count) << "cut at " << share << "%: every whole record is used";
        EXPECT_EQ(verdict.tick, records[count - 1].tick) << "cut at " << share << "%";
    }
}

// ---------------------------------------------------------------- hostile recordings

std::string header(uint8_t version = recording::formatVersion, const std::string& notes = "") {
    std::string bytes(recording::magic, sizeof recording::magic);
    bytes += static_cast<char>(version);
    bytes += static_cast<char>(notes.size());
    return bytes + notes;
}

struct Hostile {
    const char* name;
    std::string bytes;
    const char* refusal;  // part of the reason for a refused file; "" for one read in part
    const char* damage;   // part of why reading stopped ("" for none)
};

class HostileRecording : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileRecording, GetsAClearMessageAndNothingElse) {
    const Hostile hostile = GetParam();
    recording::Summary summary;
    std::string error;
    const bool readable = recording::summarize(hostile.bytes, summary, error);
    std::string replayError;
    test::ScratchFolder folder;
    const bool replayed = capture::startReplay(hostile.bytes, replayError);
    if (*hostile.refusal != '\0') {
        EXPECT_FALSE(readable);
        EXPECT_FALSE(replayed);
        EXPECT_NE(replayError.find(hostile.refusal), std::string::npos) << replayError;
        return;
    }
    ASSERT_TRUE(readable) << error;
    EXPECT_NE(summary.damage.find(hostile.damage), std::string::npos) << summary.damage;
    ASSERT_TRUE(replayed) << replayError;
    headless::reset();
    const sim::RunResult result = sim::runProgram();
    const capture::Verdict verdict = capture::verdict();
    capture::stop();
    EXPECT_NE(verdict.state, capture::Verdict::ok) << "a made-up recording passed";
    EXPECT_NE(verdict.state, capture::Verdict::running) << "the replay ended without a verdict: " << result.reason;
    EXPECT_FALSE(verdict.why.empty());
}

std::string facts(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileRecording,
    ::testing::Values(
        Hostile{"Empty", "", "not a recording", ""}, Hostile{"Text", "score=100000 verdict=ok\n", "not a recording", ""},
        Hostile{"OtherVersion", header(2), "format 2", ""}, Hostile{"CutInHeader", header().substr(0, 9), "cut short", ""},
        Hostile{"NotesLongerThanAny", header().substr(0, 9) + facts({0xFF, 0xFF, 0x03}), "damaged header", ""},
        Hostile{"Oversized", header() + std::string(recording::fileLimit, '\0'), "larger than any", ""},
        // A display record and then: a number longer than any, a tick beyond any game
        Hostile{"EndlessNumber", header() + facts({0xC0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), "", "damaged"},
        Hostile{"TickBeyondAnyGame", header() + facts({0xC0, 0, 1, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0}), "", "damaged"},
        Hostile{"UnknownFact", header() + facts({0xC0, 0, 1, 0xC0, 0x2A}), "", "damaged"},
        Hostile{"NameLongerThanAny", header() + facts({0xC0, 0, 1, 0xC0, 1, 0x7F}) + std::string(127, 'A') + facts({0}), "", "damaged"},
        Hostile{"ContentBeyondTheEnd", header() + facts({0xC0, 0, 1, 0xC0, 2, 1, 'X', 0, 0x80, 0x20, 'a'}), "", "cut short"},
        Hostile{"RepeatOfNoKey", header() + facts({0xC0, 0, 1, 0x20, 0}), "", "damaged"},
        // Read whole, but nothing the game asks: the replay stops where they disagree.
        Hostile{"FactsOutOfOrder", header() + facts({0xC0, 5, 1, 'X', 1, 0xC0, 0, 1}), "", ""},
        Hostile{"KeysWithoutAGame", header() + facts({0x01, 0, 0x20, 0x39, 0x41, 5, 0x20, 0x39, 0x41}), "", ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tiltblox

namespace tiltblox {
namespace {

std::string commandOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

// A recording made into a video by the runner, through Debian's ffmpeg: as long as the
// recorded run, 4:3, a frame every tick, with its sound.
TEST(RecordingVideo, LastsAsLongAsTheRunWithPicturesAndSound) {
    test::ScratchFolder folder;
    std::string bytes;
    playScript("30 space\n200 right\n+3 right\n+40 left\n+2 space\n+90 p\n+40 x\n", true, &bytes, 700);
    const std::vector<recording::Record> records = recordsOf(bytes);
    ASSERT_FALSE(records.empty());
    std::ofstream(folder.path + "/run.tbr", std::ios::binary) << bytes;
    const std::string sim = std::string(TILTBLOX_BINARY_DIR) + "/tiltblox-sim";
    const std::string run = commandOutput("'" + sim + "' --replay run.tbr --video run.mp4 2>&1; echo status=$?");
    ASSERT_NE(run.find("status=0"), std::string::npos) << run;
    const std::string probe = commandOutput(
        "ffprobe -v error -show_entries stream=codec_type,width,height:format=duration -of default=nw=1 run.mp4");
    EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=960\nheight=720"), std::string::npos) << probe;
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    const double seconds = std::atof(probe.c_str() + at + 9);
    const double recorded = static_cast<double>(records.back().tick) / ticksPerSecond;
    EXPECT_NEAR(seconds, recorded, 0.5) << "the video lasts " << seconds << " s, the run " << recorded << " s";
}

}  // namespace
}  // namespace tiltblox

namespace tiltblox {
namespace {

// A made-up recording (found by the fuzzer) whose answers leave the game in the catch for
// good: the same tick and time of day at every read. The replay stops it by the count of
// reads without an answer, long before the clock could tell.
TEST(HostileRecordingRun, AGameKeptInALoopIsStoppedByItsReads) {
    const std::string bytes =
        readWhole(fs::path(TILTBLOX_SOURCE_DIR) / "fuzz" / "corpus" / "recording" / "spins-in-the-catch.tbr");
    ASSERT_GT(bytes.size(), 10u);
    test::ScratchFolder folder;
    capture::Verdict verdict;
    replay(bytes, verdict);
    EXPECT_EQ(verdict.state, capture::Verdict::astray) << verdict.why;
    EXPECT_NE(verdict.why.find("reads on and on"), std::string::npos) << verdict.why;
}

}  // namespace
}  // namespace tiltblox
