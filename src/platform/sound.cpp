// sound.cpp - the speaker: the sound queue, the tune interpreter, single tones and the bell.
//
// The queue is filled by the game's thread and drained by soundPull, which the back end calls
// from its audio thread (SDL) or from its virtual clock (headless); a mutex guards it. No
// back-end call is ever made while the mutex is held.
#include <cmath>
#include <deque>
#include <mutex>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

struct SoundEntry {
    SoundKind kind;
    int frequency;
    int units;
};

enum class PlayMode { foreground, background };

struct PlayerSettings {
    PlayMode mode = PlayMode::foreground;
    int octave = 4;
    int length = 4;
    int tempo = 120;
};

constexpr int bellFrequency = 800;
constexpr int bellUnits = 100;            // a quarter of a second
constexpr int lowestTone = 37;            // Hz; anything lower is a silence
constexpr int highestTone = 32767;
constexpr double longestToneUnits = 65535.0 * 22.0;
constexpr double endedEpsilon = 1e-7;     // what is left of an entry below this has ended

std::mutex queueMutex;
std::deque<SoundEntry> waiting;  // at most soundQueueCapacity
bool sounding = false;           // an entry is sounding (current is valid)
SoundEntry current{SoundKind::silence, 0, 0};
double currentLeft = 0;          // units still to sound of the current entry
double soundTime = 0;            // units of sound time pulled since the platform started
bool logging = false;
std::vector<SoundLogEntry> logEntries;

PlayerSettings settings;

uint32_t tickAtUnits(double units) {
    double ticks = units * backend::pitHz / (soundUnitsPerSecond * backend::pitCountsPerTick);
    return static_cast<uint32_t>(std::floor(ticks + 1e-9));
}

// Caller holds the mutex. Takes the next waiting entry as the one sounding.
void startNextLocked() {
    if (waiting.empty()) {
        sounding = false;
        currentLeft = 0;
        return;
    }
    current = waiting.front();
    waiting.pop_front();
    currentLeft = current.units;
    sounding = true;
    if (logging)
        logEntries.push_back(SoundLogEntry{tickAtUnits(soundTime), current.kind, current.frequency,
                                           current.units});
}

void startQueue() {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!sounding) startNextLocked();
}

uint64_t unitsToPit(double units) {
    return static_cast<uint64_t>(std::ceil(units * backend::pitHz / soundUnitsPerSecond));
}

// Waits until the entry now sounding has ended.
void waitForNextStart() {
    double left = soundUnitsUntilNextStart();
    uint64_t now = backend::nowPit();
    backend::waitUntilPit(now + unitsToPit(left));
}

// Appends one entry; a full queue is started and then waited on until an entry has started.
void append(SoundEntry entry) {
    if (entry.units <= 0) return;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (static_cast<int>(waiting.size()) < soundQueueCapacity) {
                waiting.push_back(entry);
                if (static_cast<int>(waiting.size()) == soundQueueCapacity && !sounding)
                    startNextLocked();
                return;
            }
            if (!sounding) {
                startNextLocked();
                continue;
            }
        }
        waitForNextStart();
    }
}

void waitTillPlayedOut() {
    for (;;) {
        double left = soundUnitsPending();
        if (left <= 0) return;
        uint64_t now = backend::nowPit();
        backend::waitUntilPit(now + unitsToPit(left));
    }
}

int notePitch(char note, int octave) {
    int base = 0;
    switch (note) {
        case 'C': base = 4186; break;
        case 'D': base = 4699; break;
        case 'E': base = 5274; break;
        case 'F': base = 5588; break;
        case 'G': base = 6272; break;
        case 'A': base = 7040; break;
        default: base = 7902; break;  // B
    }
    int shift = 6 - octave;
    if (shift == 0) return base;
    return (base + (1 << (shift - 1))) >> shift;  // halves rounded up
}

// Reads a decimal number at text[pos]; false when there is none or it exceeds the limit.
bool readNumber(const std::string& text, size_t& pos, int limit, int& value) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    long number = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        number = number * 10 + (text[pos] - '0');
        if (number > limit) return false;
        pos++;
    }
    value = static_cast<int>(number);
    return true;
}

// One command of a tune: what it changes or plays.
struct TuneStep {
    enum { background, octave, length, note } what;
    int value;
};

// The game's subset: MB, O0..O6, L1..L64 and the note letters A..G, nothing else.
bool parseTune(const std::string& tune, std::vector<TuneStep>& steps) {
    size_t pos = 0;
    while (pos < tune.size()) {
        char c = tune[pos++];
        int value = 0;
        switch (c) {
            case 'M':
                if (pos >= tune.size() || tune[pos] != 'B') return false;
                pos++;
                steps.push_back({TuneStep::background, 0});
                break;
            case 'O':
                if (!readNumber(tune, pos, 6, value)) return false;
                steps.push_back({TuneStep::octave, value});
                break;
            case 'L':
                if (!readNumber(tune, pos, 64, value) || value < 1) return false;
                steps.push_back({TuneStep::length, value});
                break;
            case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
                steps.push_back({TuneStep::note, c});
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool playTune(const std::string& tune) {
    std::vector<TuneStep> steps;
    if (!parseTune(tune, steps)) return false;
    for (const TuneStep& step : steps) {
        switch (step.what) {
            case TuneStep::background: settings.mode = PlayMode::background; break;
            case TuneStep::octave: settings.octave = step.value; break;
            case TuneStep::length: settings.length = step.value; break;
            case TuneStep::note: {
                int duration = 96000 / (settings.tempo * settings.length);
                int tone = duration * 7 / 8;
                if (tone < 1) tone = 1;
                int frequency = notePitch(static_cast<char>(step.value), settings.octave);
                append(SoundEntry{SoundKind::tone, frequency, tone});
                append(SoundEntry{SoundKind::silence, 0, duration / 8});
                break;
            }
        }
    }
    startQueue();
    if (settings.mode == PlayMode::foreground) waitTillPlayedOut();
    return true;
}

void playTone(double frequency, double ticks) {
    float singleTicks = static_cast<float>(ticks);
    double units = std::floor(static_cast<double>(singleTicks) * 22.0 + 0.5);
    if (!(units >= 1)) return;
    if (units > longestToneUnits) units = longestToneUnits;
    if (settings.mode == PlayMode::foreground) waitTillPlayedOut();
    SoundEntry entry{SoundKind::silence, 0, static_cast<int>(units)};
    if (frequency >= lowestTone) {
        entry.kind = SoundKind::tone;
        entry.frequency = frequency > highestTone ? highestTone
                                                  : static_cast<int>(std::floor(frequency + 0.5));
    }
    append(entry);
    startQueue();
}

void beep() {
    waitTillPlayedOut();
    append(SoundEntry{SoundKind::bell, bellFrequency, bellUnits});
    startQueue();
}

void resetSound() {
    std::lock_guard<std::mutex> lock(queueMutex);
    waiting.clear();
    sounding = false;
    currentLeft = 0;
    settings = PlayerSettings{};
}

int soundPull(double units, SoundSpan* spans, int maxSpans) {
    std::lock_guard<std::mutex> lock(queueMutex);
    int count = 0;
    auto report = [&](SoundKind kind, int frequency, double length) {
        if (spans == nullptr || maxSpans <= 0) return;
        if (count > 0 && spans[count - 1].kind == kind && spans[count - 1].frequency == frequency) {
            spans[count - 1].units += length;
        } else if (count < maxSpans) {
            spans[count++] = SoundSpan{kind, frequency, length};
        } else {
            spans[count - 1].units += length;  // out of room: the last span stretches
        }
    };
    while (units > 0) {
        if (!sounding) {
            report(SoundKind::silence, 0, units);
            soundTime += units;
            break;
        }
        double taken = currentLeft < units ? currentLeft : units;
        report(current.kind, current.frequency, taken);
        currentLeft -= taken;
        units -= taken;
        soundTime += taken;
        if (currentLeft <= endedEpsilon) startNextLocked();
    }
    return count;
}

double soundUnitsPending() {
    std::lock_guard<std::mutex> lock(queueMutex);
    double total = sounding ? currentLeft : 0;
    for (const SoundEntry& entry : waiting) total += entry.units;
    return total;
}

double soundUnitsUntilNextStart() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return sounding ? currentLeft : 0;
}

void setSoundLogging(bool on) {
    std::lock_guard<std::mutex> lock(queueMutex);
    logging = on;
}

const std::vector<SoundLogEntry>& soundLog() { return logEntries; }

void clearSoundLog() {
    std::lock_guard<std::mutex> lock(queueMutex);
    logEntries.clear();
}

void resetSoundClock() {
    std::lock_guard<std::mutex> lock(queueMutex);
    soundTime = 0;
}

}  // namespace tiltblox
