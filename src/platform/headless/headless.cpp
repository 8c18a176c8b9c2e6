// headless.cpp - the deterministic back end: a virtual clock in PC timer counts, scripted keys,
// screenshot requests and a record of the text screen.
#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox::headless {

namespace {

constexpr uint64_t countsPerTick = backend::pitCountsPerTick;
constexpr uint64_t endOfRun = UINT64_MAX;

struct ShotRequest {
    uint64_t tick;
    std::string path;
    bool bothPages;
    bool done;
};

struct Machine {
    uint64_t pit = 0;
    int startHundredths = 10 * 360000;
    std::vector<ScriptKey> keys;
    size_t nextKey = 0;
    uint64_t lastDeliveryTick = 0;
    uint64_t stopTick = 0;
    bool displayAvailable = true;
    bool graphicsOpen = false;
    std::vector<ShotRequest> shots;
    std::vector<std::string> unwritten;
    std::vector<std::string> textLines;
    void (*soundSink)(const SoundSpan*, int) = nullptr;
    void (*frameSink)(const uint8_t*) = nullptr;
    uint64_t framePeriod = 0;
    uint64_t frames = 0;  // frames given so far
};

Machine machine;

void writeShot(const ShotRequest& shot) {
    const auto write = [](int page, const std::string& path) {
        if (!writePagePng(page, path)) machine.unwritten.push_back(path);
    };
    if (shot.bothPages) {
        write(0, shot.path + "0.png");
        write(1, shot.path + "1.png");
    } else {
        write(shownPage(), shot.path);
    }
}

// Writes every request whose tick the clock has reached, in order of tick, then of request.
void writeDueShots() {
    uint64_t tick = machine.pit / countsPerTick;
    for (;;) {
        ShotRequest* next = nullptr;
        for (ShotRequest& shot : machine.shots) {
            if (shot.done || shot.tick == endOfRun || shot.tick > tick) continue;
            if (next == nullptr || shot.tick < next->tick) next = &shot;
        }
        if (next == nullptr) return;
        next->done = true;
        writeShot(*next);
    }
}

void drainSound(uint64_t from, uint64_t to) {
    // Both ends are turned into sound time separately so that the pieces add up exactly.
    double units = static_cast<double>(to) * soundUnitsPerSecond / backend::pitHz -
                   static_cast<double>(from) * soundUnitsPerSecond / backend::pitHz;
    if (units <= 0) return;
    if (machine.soundSink == nullptr) {
        soundPull(units, nullptr, 0);
        return;
    }
    SoundSpan spans[64];
    const int count = soundPull(units, spans, 64);
    machine.soundSink(spans, count);
}

// The frames whose moment the clock passes: the page they show is the one shown now.
void giveFrames(uint64_t to) {
    if (machine.frameSink == nullptr) return;
    for (;;) {
        const uint64_t at = machine.frames * machine.framePeriod;
        if (at >= to) return;
        machine.frameSink(pagePixels(shownPage()));
        machine.frames++;
    }
}

// Moves the virtual clock forward to target, sounding the queue and writing the shots on the
// way; stops the run at the stop tick.
void advanceTo(uint64_t target) {
    if (target <= machine.pit) return;
    bool stopping = false;
    if (machine.stopTick != 0) {
        uint64_t stopPit = machine.stopTick * countsPerTick;
        if (target >= stopPit) {
            target = std::max(stopPit, machine.pit);
            stopping = true;
        }
    }
    uint64_t from = machine.pit;
    giveFrames(target);
    machine.pit = target;
    drainSound(from, target);
    writeDueShots();
    if (stopping) throw Stop{"until", 0};
}

void readStep() {
    advanceTo(machine.pit + clockReadStep);
    if (machine.stopTick != 0 && machine.pit >= machine.stopTick * countsPerTick)
        throw Stop{"until", 0};
}

// The tick at which the next scripted key is due; false for none or one that waits for a
// blocking key wait.
bool nextKeyDue(uint64_t& tick) {
    if (machine.nextKey >= machine.keys.size()) return false;
    const ScriptKey& key = machine.keys[machine.nextKey];
    switch (key.when) {
        case ScriptKey::When::atTick: tick = key.tick; return true;
        case ScriptKey::When::afterPrevious: tick = machine.lastDeliveryTick + key.tick; return true;
        case ScriptKey::When::atWait: return false;
    }
    return false;
}

void deliverNextKey() {
    const ScriptKey& key = machine.keys[machine.nextKey++];
    machine.lastDeliveryTick = machine.pit / countsPerTick;
    keyboardPush(key.character, key.scan);  // a full buffer drops it, as the BIOS does
}

void deliverDueKeys() {
    uint64_t due = 0;
    while (nextKeyDue(due) && due * countsPerTick <= machine.pit) deliverNextKey();
}

}  // namespace

void reset() {
    resetPlatformState();
    machine = Machine{};
    setSoundLogging(true);
}

void setStartClock(int hours, int minutes, int seconds, int hundredths) {
    machine.startHundredths = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

void setKeys(const std::vector<ScriptKey>& keys) {
    machine.keys = keys;
    machine.nextKey = 0;
    machine.lastDeliveryTick = machine.pit / countsPerTick;
}

void setStopTick(uint64_t tick) { machine.stopTick = tick; }

void setSoundSink(void (*sink)(const SoundSpan* spans, int count)) { machine.soundSink = sink; }

void setFrameSink(uint64_t period, void (*sink)(const uint8_t* page)) {
    machine.framePeriod = period;
    machine.frameSink = period > 0 ? sink : nullptr;
    machine.frames = 0;
}
void setDisplayAvailable(bool available) { machine.displayAvailable = available; }

void requestShot(uint64_t tick, const std::string& pngPath) {
    machine.shots.push_back(ShotRequest{tick, pngPath, false, false});
}

void requestPages(uint64_t tick, const std::string& prefix) {
    machine.shots.push_back(ShotRequest{tick, prefix, true, false});
}

void finishRun() {
    for (ShotRequest& shot : machine.shots) {
        if (shot.done || shot.tick != endOfRun) continue;
        shot.done = true;
        writeShot(shot);
    }
}

const std::vector<std::string>& unwrittenShots() { return machine.unwritten; }

uint64_t virtualPit() { return machine.pit; }
uint32_t virtualTick() { return static_cast<uint32_t>(machine.pit / countsPerTick); }

const std::vector<std::string>& textScreenLines() { return machine.textLines; }
bool graphicsOpen() { return machine.graphicsOpen; }

bool writeIndexedPng(const uint8_t* pixels, int width, int height, const std::string& path) {
    return writePalettePng(pixels, width, height, egaPalette, 16, -1, path);
}

bool writePagePng(int page, const std::string& path) {
    return writeIndexedPng(pagePixels(page), screenWidth, screenHeight, path);
}

}  // namespace tiltblox::headless

namespace tiltblox::backend {

using headless::machine;

bool displayAvailable() { return machine.displayAvailable; }
void openGraphics() { machine.graphicsOpen = true; }
void closeGraphics() { machine.graphicsOpen = false; }
void presentShownPage() {}

uint64_t nowPit() {
    headless::readStep();
    return machine.pit;
}

uint64_t peekPit() { return machine.pit; }

// Jumps from key to key up to the target, so that each key arrives at its own tick.
void waitUntilPit(uint64_t target) {
    uint64_t due = 0;
    while (headless::nextKeyDue(due) && due * headless::countsPerTick <= target) {
        headless::advanceTo(due * headless::countsPerTick);
        headless::deliverNextKey();
    }
    headless::advanceTo(target);
    headless::deliverDueKeys();
}

void waitForKeyEvent() {
    headless::deliverDueKeys();
    if (keyboardWaiting() > 0) return;
    if (machine.nextKey >= machine.keys.size()) throw headless::Stop{"keys", 0};
    uint64_t due = 0;
    if (!headless::nextKeyDue(due)) {
        headless::deliverNextKey();  // a key that waits for the program to wait
        return;
    }
    waitUntilPit(due * headless::countsPerTick);
}

void pumpEvents() { headless::deliverDueKeys(); }

TimeOfDay localTime() {
    headless::readStep();
    uint64_t elapsed = machine.pit * 100 / pitHz;
    return timeOfDayAt(static_cast<uint64_t>(machine.startHundredths) + elapsed);
}

bool keepFiles() { return true; }

void textScreenClear() {}

void textScreenPrint(int, int, const std::string& text) { machine.textLines.push_back(text); }

[[noreturn]] void exitProcess(int status) { throw headless::Stop{"exit", status}; }

}  // namespace tiltblox::backend
