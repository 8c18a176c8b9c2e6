// capture.cpp - the recording of a run and its replay, at the platform's doors: every key
// read, clock read, time-of-day read, display query and file fact passes through here. While
// recording, the answers are written down; while replaying, the recording gives them instead,
// paced by the back end's clock, and the game's state is compared at every check.
#include <cstdio>
#include <map>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/recording.h"

namespace tiltblox::capture {

namespace {

using recording::Fact;
using recording::Kind;
using recording::Record;

constexpr uint64_t checkEveryTicks = 91;  // about five seconds

enum class Mode { off, recording, replaying };

// The unchanged answers of each kind since its last record.
struct Unchanged {
    uint64_t key = 0, tick = 0, clockText = 0, seedTime = 0;
};

struct Capture {
    Mode mode = Mode::off;
    Unchanged unchanged;
    uint64_t taps = 0;  // taps since the last record
    // What the run last read or wrote under each name: a read of the same again is not kept twice.
    std::map<std::string, std::string> known;
    int64_t lastTick = -1, lastClockText = -1, lastSeedTime = -1;
    KeyPress lastKey{0, 0};

    // recording
    recording::Writer writer;
    size_t flushed = 0;
    std::FILE* file = nullptr;
    uint64_t nextCheck = checkEveryTicks;
    bool ended = false;

    // replaying
    std::string bytes;
    recording::Reader reader;
    Record next;
    bool haveNext = false;
    bool complete = false;  // the recording has its end
    uint64_t lastPit = 0;   // the moment of its last whole record
    uint64_t answeredAt = 0;  // the clock when the replay last took a record
    Verdict verdict;
};

Capture capture;

// Answers are written down from the start of a recording to its end; notes may follow.
bool answersRecorded() { return capture.mode == Mode::recording && !capture.ended; }

// The game's own files are named without a folder; files of the desktop around it (the
// settings, the recordings) are not the game's answers. A Windows path may name its folder
// with a backslash or a drive letter alone.
bool gameFile(const std::string& name) { return !namesFolder(name); }

uint64_t stampNow() { return backend::peekPit() / backend::pitCountsPerTick; }

uint64_t pageHash() {
    const int page = shownPage();
    return recording::hash64(pagePixels(page), pagePixelCount);
}

// ---------------------------------------------------------------- recording

void flushOut() {
    if (capture.file == nullptr) return;
    const std::string& out = capture.writer.out;
    if (capture.flushed < out.size()) {
        const size_t size = out.size() - capture.flushed;
        if (std::fwrite(out.data() + capture.flushed, 1, size, capture.file) != size || std::fflush(capture.file) != 0) {
            // A recording that cannot be written stops; the game goes on as before.
            std::fclose(capture.file);
            capture.file = nullptr;
            capture.mode = Mode::off;
        }
        capture.flushed = out.size();
    }
    // The file keeps what matters; memory keeps only what is not yet written.
    if (capture.flushed > 65536) {
        capture.writer.out.erase(0, capture.flushed);
        capture.flushed = 0;
    }
}

void put(Record record, uint64_t tick) {
    record.tick = tick;
    recording::writeRecord(capture.writer, record);
    capture.taps = 0;
    flushOut();
}

void maybeCheckWhileRecording() {
    const uint64_t tick = stampNow();
    if (tick < capture.nextCheck) return;
    capture.nextCheck = tick + checkEveryTicks;
    Record record;
    record.kind = Kind::check;
    record.gap = capture.taps;
    record.hash = pageHash();
    record.randomState = randomState();
    record.shownPage = shownPage();
    put(record, tick);
}

// ---------------------------------------------------------------- replaying

void stopReplay(Verdict::State state, const std::string& why) {
    capture.verdict.state = state;
    capture.verdict.why = why;
    capture.mode = Mode::off;
    backend::exitProcess(state == Verdict::astray ? 1 : 0);
}

void astray(const std::string& why) { stopReplay(Verdict::astray, why); }

void readNext() {
    capture.haveNext = recording::nextRecord(capture.reader, capture.next);
}

// The back end's clock is brought up to the moment of the record (the real run may have
// spent longer between two answers than the replay does).
void pace(uint64_t pit) {
    if (backend::peekPit() < pit) backend::waitUntilPit(pit);
}

void consume() {
    capture.answeredAt = backend::peekPit();
    capture.verdict.tick = capture.next.tick;
    capture.verdict.records++;
    capture.taps = 0;
    readNext();
}

// Checks, ends and a cut come before the answer of the tap at which they were written.
constexpr uint64_t runOnLimitTicks = 1092;  // a minute
// Reads without a record between them: a real run answers far fewer (a change of the tick,
// a check or a key comes every few thousand at the most, also in the catch).
constexpr uint64_t readsWithoutAnswerLimit = 250000;

void enterTapWhileReplaying(bool atExit = false) {
    // A replay never runs far past its recording: a game that goes on without answers (a
    // damaged or made-up recording) is stopped. A clock run fast may race ahead of a game that
    // still takes answers: only a minute without one past the recording's end counts.
    const uint64_t runOn = runOnLimitTicks * backend::pitCountsPerTick;
    const uint64_t now = backend::peekPit();
    if (now > capture.lastPit + runOn && now > capture.answeredAt + runOn) {
        astray("the game runs on past the last moment of the recording");
        return;
    }
    if (capture.taps > readsWithoutAnswerLimit) {
        astray("the game reads on and on where the recording gives no new answer");
        return;
    }
    for (;;) {
        if (!capture.haveNext) {
            if (!capture.complete)
                stopReplay(Verdict::cut, capture.reader.error.empty() || capture.reader.error == "a record cut short"
                                             ? "the recording ends here: it was cut short"
                                             : "the recording ends here: " + capture.reader.error + " follows");
            return;
        }
        Record& record = capture.next;
        const bool end = record.kind == Kind::fact && (record.fact == Fact::exitEnd || record.fact == Fact::closedEnd);
        if (record.kind == Kind::fact && record.fact == Fact::note) {
            readNext();  // notes leave the taps counted as they are
            continue;
        }
        if (record.kind != Kind::check && !end) return;
        if (record.gap > capture.taps) return;
        if (record.gap < capture.taps) {
            astray(end ? "the game goes on where the recorded run ended" : "the game went past a check");
            return;
        }
        if (end && record.fact == Fact::exitEnd) {
            if (atExit) return;
            astray("the game goes on where the recorded run ended (exit status " + std::to_string(record.value) + ")");
            return;
        }
        pace(record.tick * backend::pitCountsPerTick);
        if (end) {
            consume();
            stopReplay(Verdict::ok, "the recorded run was ended from outside here");
            return;
        }
        const Record check = record;
        consume();
        capture.verdict.checks++;
        if (shownPage() != check.shownPage) astray("a different page is shown than in the recorded run");
        else if (pageHash() != check.hash) astray("the shown page differs from the recorded run's");
        else if (randomState() != check.randomState) astray("the random numbers differ from the recorded run's");
    }
}

void enterTap() {
    if (answersRecorded()) maybeCheckWhileRecording();
    else if (capture.mode == Mode::replaying) enterTapWhileReplaying();
}

// The next record answers this tap when it is of this kind and comes after as many unchanged
// answers as this kind has given since its last record.
bool answersNow(std::initializer_list<Kind> kinds, uint64_t unchanged) {
    if (!capture.haveNext) return false;
    bool kindMatches = false;
    for (Kind kind : kinds) kindMatches = kindMatches || capture.next.kind == kind;
    return kindMatches && capture.next.gap == unchanged;
}

// Facts come in order: the next record must be this one.
const Record* expectFact(Fact fact, const std::string& name, const char* what) {
    enterTap();
    if (capture.mode != Mode::replaying) return nullptr;
    const Record& record = capture.next;
    if (!capture.haveNext || record.kind != Kind::fact ||
        !(record.fact == fact || (fact == Fact::readKept && (record.fact == Fact::readKnown || record.fact == Fact::readLarge))) ||
        record.name != name) {
        astray(std::string("the game ") + what + (name.empty() ? "" : " " + name) + " where the recorded run did not");
        return nullptr;
    }
    pace(record.tick * backend::pitCountsPerTick);
    return &capture.next;
}

// An answer that stays the same until it changes: ticks and times of day.
int64_t changingValue(Kind kind, uint64_t& unchanged, int64_t& last, int64_t live) {
    enterTap();
    if (answersRecorded()) {
        if (live == last) {
            unchanged++;
            capture.taps++;
            return live;
        }
        Record record;
        record.kind = kind;
        record.gap = unchanged;
        record.value = live;
        put(record, kind == Kind::tick ? static_cast<uint64_t>(live) : stampNow());
        unchanged = 0;
        last = live;
        return live;
    }
    if (capture.mode != Mode::replaying) return live;
    if (answersNow({kind}, unchanged)) {
        pace(capture.next.tick * backend::pitCountsPerTick);
        last = kind == Kind::tick ? static_cast<int64_t>(capture.next.tick) : capture.next.value;
        unchanged = 0;
        consume();
        return last;
    }
    if (last < 0) astray("the game reads the clock where the recorded run did not");
    unchanged++;
    capture.taps++;
    return last;
}

}  // namespace

// ---------------------------------------------------------------- control

bool startRecording(std::FILE* file, const std::string& notes) {
    stop();
    capture.mode = Mode::recording;
    capture.file = file;
    recording::writeHeader(capture.writer, notes);
    flushOut();
    return capture.mode == Mode::recording;
}

const std::string& recordedBytes() { return capture.writer.out; }

bool startReplay(const std::string& bytes, std::string& error) {
    stop();
    recording::Summary summary;
    if (!recording::summarize(bytes, summary, error)) return false;
    capture.bytes = bytes;
    capture.complete = summary.ended;
    capture.lastPit = summary.ticks * backend::pitCountsPerTick;
    capture.answeredAt = 0;
    capture.mode = Mode::replaying;
    capture.verdict = Verdict{};
    capture.verdict.state = Verdict::running;
    recording::startReading(capture.reader, capture.bytes, summary.header);
    readNext();
    return true;
}

void stop() {
    if (capture.file != nullptr) std::fclose(capture.file);
    const Verdict verdict = capture.verdict;
    capture = Capture{};
    capture.verdict = verdict;
}

bool recordingNow() { return capture.mode == Mode::recording; }
bool answersFile(const std::string& name) { return capture.mode == Mode::replaying && gameFile(name); }
bool replayingNow() { return capture.mode == Mode::replaying; }
const Verdict& verdict() { return capture.verdict; }

void note(const std::string& text) {
    if (capture.mode != Mode::recording) return;
    Record record;
    record.kind = Kind::fact;
    record.fact = Fact::note;
    record.content = text;
    recording::writeRecord(capture.writer, Record{record});  // notes leave the taps counted as they are
    flushOut();
}

void ended(bool fromOutside, int status) {
    if (capture.mode == Mode::recording && !capture.ended) {
        capture.ended = true;
        Record record;
        record.kind = Kind::fact;
        record.fact = fromOutside ? Fact::closedEnd : Fact::exitEnd;
        record.gap = capture.taps;
        record.value = status;
        put(record, stampNow());
        return;
    }
    if (capture.mode != Mode::replaying || fromOutside) return;
    enterTapWhileReplaying(true);
    if (capture.mode != Mode::replaying) return;
    const Record& record = capture.next;
    if (!capture.haveNext || record.kind != Kind::fact || record.fact != Fact::exitEnd)
        astray("the game ended where the recorded run went on");
    else if (record.value != status)
        astray("the game ended with status " + std::to_string(status) + ", the recorded run with " + std::to_string(record.value));
    else {
        pace(record.tick * backend::pitCountsPerTick);
        consume();
        capture.verdict.state = Verdict::ok;
        capture.verdict.why = "the replay ran to the recorded end";
        capture.mode = Mode::off;
    }
}

// ---------------------------------------------------------------- the taps

KeyPress keyRead(KeyPress live, bool waited) {
    enterTap();
    const bool none = live.character == 0 && live.scan == 0;
    if (answersRecorded()) {
        if (none && !waited) {
            capture.unchanged.key++;
            capture.taps++;
            return live;
        }
        Record record;
        record.kind = waited ? Kind::keyWait : Kind::key;
        record.gap = capture.unchanged.key;
        record.character = live.character;
        record.scan = live.scan;
        const uint64_t pit = backend::peekPit();
        record.subTick = static_cast<uint32_t>(pit % backend::pitCountsPerTick);
        put(record, pit / backend::pitCountsPerTick);
        capture.unchanged.key = 0;
        return live;
    }
    if (capture.mode != Mode::replaying) return live;
    if (answersNow({Kind::key, Kind::sameKey, Kind::keyWait}, capture.unchanged.key)) {
        const Record& record = capture.next;
        if (waited != (record.kind == Kind::keyWait)) {
            astray(waited ? "the game waits for a key where the recorded run read one in passing"
                          : "the game reads a key in passing where the recorded run waited for one");
            return live;
        }
        pace(record.tick * backend::pitCountsPerTick + record.subTick);
        const KeyPress key{record.character, record.scan};
        capture.unchanged.key = 0;
        consume();
        return key;
    }
    if (waited) {
        astray("the game waits for a key where the recorded run had none");
        return live;
    }
    capture.unchanged.key++;
    capture.taps++;
    return KeyPress{0, 0};
}

uint32_t tickRead(uint32_t live) {
    return static_cast<uint32_t>(changingValue(Kind::tick, capture.unchanged.tick, capture.lastTick, live));
}

int64_t clockTextRead(int64_t live) {
    return changingValue(Kind::clockText, capture.unchanged.clockText, capture.lastClockText, live);
}

int64_t seedTimeRead(int64_t live) {
    return changingValue(Kind::seedTime, capture.unchanged.seedTime, capture.lastSeedTime, live);
}

namespace {

// While recording: a fact with its answer.
void putFact(Fact fact, const std::string& name, int64_t value) {
    enterTap();
    Record record;
    record.kind = Kind::fact;
    record.fact = fact;
    record.name = name;
    record.value = value;
    put(record, stampNow());
}

}  // namespace

bool displayQuery(bool live) {
    if (answersRecorded()) {
        putFact(Fact::display, "", live);
        return live;
    }
    const Record* record = expectFact(Fact::display, "", "asked for the display");
    if (record == nullptr) return live;
    const bool available = record->value != 0;
    consume();
    return available;
}

FileState stateOf(const std::string& name, FileState live) {
    if (!gameFile(name)) return live;
    if (answersRecorded()) {
        putFact(Fact::fileState, name, static_cast<int>(live));
        return live;
    }
    const Record* record = expectFact(Fact::fileState, name, "looked at");
    if (record == nullptr) return live;
    const auto state = static_cast<FileState>(record->value);
    consume();
    return state;
}

void noteRead(const std::string& name, FileState state, const std::string& content) {
    if (!answersRecorded() || !gameFile(name)) return;
    enterTap();
    Record record;
    record.kind = Kind::fact;
    record.name = name;
    record.value = static_cast<int>(state);
    const auto known = capture.known.find(name);
    if (known != capture.known.end() && known->second == content) {
        record.fact = Fact::readKnown;
    } else if (content.size() <= recording::keptContentLimit) {
        record.fact = Fact::readKept;
        record.content = content;
    } else {
        record.fact = Fact::readLarge;
        record.size = content.size();
        record.hash = recording::hash64(content.data(), content.size());
    }
    capture.known[name] = content;
    put(record, stampNow());
}

ReadAnswer replayRead(const std::string& name, FileState& state, std::string& content) {
    if (capture.mode != Mode::replaying || !gameFile(name)) return ReadAnswer::none;
    const Record* record = expectFact(Fact::readKept, name, "read");
    if (record == nullptr) return ReadAnswer::none;
    state = static_cast<FileState>(record->value);
    if (record->fact == Fact::readLarge) return ReadAnswer::fromDisk;
    if (record->fact == Fact::readKept) content = record->content;
    else content = capture.known[name];
    capture.known[name] = content;
    consume();
    return ReadAnswer::given;
}

void checkDiskRead(const std::string& name, FileState state, const std::string& content) {
    if (capture.mode != Mode::replaying) return;
    const Record& record = capture.next;
    if (static_cast<int>(state) != record.value || content.size() != record.size ||
        recording::hash64(content.data(), content.size()) != record.hash) {
        astray(name + " differs from the file the recorded run read (" + std::to_string(record.size) + " bytes)");
        return;
    }
    capture.known[name] = content;
    consume();
}

bool written(const std::string& name, const std::string& content, bool live) {
    if (!gameFile(name)) return live;
    if (answersRecorded()) {
        if (live) capture.known[name] = content;
        putFact(Fact::write, name, live);
        return live;
    }
    const Record* record = expectFact(Fact::write, name, "wrote");
    if (record == nullptr) return live;
    const bool ok = record->value != 0;
    if (ok) capture.known[name] = content;
    consume();
    return ok;
}

void deleted(const std::string& name) {
    if (capture.mode != Mode::off) capture.known.erase(name);
}

}  // namespace tiltblox::capture
