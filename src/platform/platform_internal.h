// platform_internal.h - what the back ends call back into: the key buffer, the sound queue and
// the glyphs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tiltblox {

// ---------------------------------------------------------------- glyphs

// `text` in the 8 x 14 font into a 640 x 350 picture of colour indexes (a page, the text
// screen, what the window shows over the picture), from (x, y), clipped to the picture.
void drawGlyphs(uint8_t* picture, const std::string& text, int x, int y, int foreground, int background);

// ---------------------------------------------------------------- keyboard buffer

constexpr int keyBufferSize = 15;  // like the PC BIOS: keys beyond it are dropped
// Adds one key press (PC character and set-1 scan code); false when the buffer was full.
bool keyboardPush(int character, int scan);
int keyboardWaiting();
void keyboardReset();

// What the game listens for at this moment, so that a back end can offer matching buttons
// (touch, controller) without knowing the game's screens. Set by the key reads: play while
// the game polls, oneOf / anyKey / typing while it waits, none between reads.
enum class KeyWant { none, play, anyKey, oneOf, typing };
struct KeyRequest {
    KeyWant want = KeyWant::none;
    // oneOf: the upper-case characters that answer the prompt, in the order the screen lists
    // them; anyKey: the upper-case letters that mean more than "any key".
    std::string keys;
    std::vector<int> colours;  // oneOf: the EGA colour of each answer on the screen, or none
    uint64_t serial = 0;  // grows whenever the request changes
};
const KeyRequest& keysWanted();

// ---------------------------------------------------------------- sound queue

constexpr int soundQueueCapacity = 38;  // waiting entries
constexpr double soundUnitsPerSecond = 400.0;

enum class SoundKind { tone, silence, bell };

struct SoundSpan {
    SoundKind kind;
    int frequency;  // Hz; 0 for silence
    double units;   // length of this span in 1/400 s
};

// Advances the queue by `units` of sound time (from the audio thread or the virtual clock).
// Writes up to maxSpans pieces describing what sounded in that time; returns their count.
// Time in which nothing is queued is reported as silence. Thread-safe.
int soundPull(double units, SoundSpan* spans, int maxSpans);

// Units still to sound: the rest of the current entry and every waiting entry.
double soundUnitsPending();
// Units until the entry now sounding ends (0 when none sounds).
double soundUnitsUntilNextStart();

// The log of every entry as it starts to sound (the headless back end turns it on).
struct SoundLogEntry {
    uint32_t tick;
    SoundKind kind;
    int frequency;
    int units;
};
void setSoundLogging(bool on);
const std::vector<SoundLogEntry>& soundLog();
void clearSoundLog();
// Sound time (the clock of the log's ticks) back to 0, as at the start of the platform.
void resetSoundClock();

// ---------------------------------------------------------------- recording and replay

// Every answer the game takes from outside passes through these (capture.cpp): written down
// while recording, given by the recording while replaying, passed on otherwise.
namespace capture {

// Starts a recording of this run into `file` (taken over and closed by the capture; null
// keeps it in memory only) with the header notes (key=value lines). False when it cannot.
bool startRecording(std::FILE* file, const std::string& notes);
const std::string& recordedBytes();  // what is not yet written to the file (all, in memory)
void note(const std::string& text);  // key=value lines about the run, at any point
// The run ends: by the program (status) or from outside (window closed, signal).
void ended(bool fromOutside, int status);

// Replays a recording: the run that follows takes its answers from it. False with a reason
// for bytes that are not a readable recording.
bool startReplay(const std::string& bytes, std::string& error);
struct Verdict {
    enum State { none, running, ok, astray, cut } state = none;
    std::string why;
    uint64_t tick = 0;     // the tick of the last record the replay agreed with
    uint64_t records = 0;  // records used
    uint64_t checks = 0;   // checks passed
};
const Verdict& verdict();

void stop();  // back to passing answers on (a recording's file is closed)
bool recordingNow();
bool replayingNow();
// The recording answers what the game asks about this file (replaying one of the game's own
// files: those named without a folder).
bool answersFile(const std::string& name);
// The name has a folder in it: a slash, or on Windows also a backslash or a drive letter.
// Names without one are the game's own files in its folder.
inline bool namesFolder(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

// The taps.
KeyPress keyRead(KeyPress live, bool waited);
uint32_t tickRead(uint32_t live);
int64_t clockTextRead(int64_t live);  // the shown time of day, its digits HHMMSS
int64_t seedTimeRead(int64_t live);   // the time of day in hundredths, for a seed
bool displayQuery(bool live);
FileState stateOf(const std::string& name, FileState live);
void noteRead(const std::string& name, FileState state, const std::string& content);
enum class ReadAnswer { none, given, fromDisk };
// While replaying: the recorded answer to a read (given), or fromDisk for a large file the
// replay reads itself and hands to checkDiskRead; none when not replaying.
ReadAnswer replayRead(const std::string& name, FileState& state, std::string& content);
void checkDiskRead(const std::string& name, FileState state, const std::string& content);
bool written(const std::string& name, const std::string& content, bool live);
void deleted(const std::string& name);

}  // namespace capture

// ---------------------------------------------------------------- start-of-run state

void resetPages();  // both pages black, both selections page 0

// Everything back to program start: pages black, selections page 0, key buffer empty,
// sound queue empty with its settings reset, random state 0x050000.
void resetPlatformState();

}  // namespace tiltblox
