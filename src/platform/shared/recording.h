// recording.h - the recording file: everything the game took from outside during one run,
// written record by record as it happens, and read back record by record.
//
// A file is an 8-byte magic number, a version byte, a text block of notes (key=value lines)
// and then records until the end of the file. Each record starts with one byte: its kind in
// the high three bits, and in the low five the ticks since the previous record (31: the
// count follows as a varint). Numbers are unsigned LEB128 varints, signed ones zigzagged.
// Answers that repeat the previous answer of their kind are not written: a record says how
// many unchanged answers came before it. A file cut anywhere reads up to its last whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tiltblox::recording {

constexpr char magic[8] = {'T', 'I', 'L', 'T', 'R', 'E', 'C', '\x1a'};
constexpr uint8_t formatVersion = 1;
constexpr size_t notesLimit = 4096;        // the text block of the header, and one note record
constexpr size_t nameLimit = 79;           // a file name, as the game's file names are limited
constexpr size_t keptContentLimit = 4096;  // reads up to this size are kept whole; larger ones by hash
constexpr size_t fileLimit = 8u << 20;     // the largest recording a reader takes
constexpr uint64_t ticksLimit = 1ull << 40;

enum class Kind : uint8_t {
    key = 0,        // a key read answered with a new key (polls answered "none" are counted)
    sameKey = 1,    // a key read answered with the key of the previous key record
    keyWait = 2,    // a blocking key read, with the moment within its tick
    tick = 3,       // the tick count read changed: the record's tick is the answer
    clockText = 4,  // the time of day as the game shows it (its digits HHMMSS) changed
    seedTime = 5,   // the time of day in hundredths read for a new random seed, changed
    fact = 6,       // something else crossed: a file, the display, the end of the run
    check = 7,      // the game's state at this point, for the replay to compare
};

enum class Fact : uint8_t {
    display = 0,      // value: a display was available
    fileState = 1,    // name, value: the file's state
    readKept = 2,     // name, value: state, content
    readKnown = 3,    // name, value: state; content: what the run last read or wrote there
    readLarge = 4,    // name, value: state, size, hash of the content
    write = 5,        // name, value: the write reached the file
    exitEnd = 6,      // the program ended: gap, value: exit status
    closedEnd = 7,    // the run was ended from outside (window closed, signal): gap
    note = 8,         // content: key=value lines about the run (added at any point)
};

struct Record {
    Kind kind = Kind::fact;
    Fact fact = Fact::note;
    uint64_t tick = 0;    // the game's clock tick when it was written
    uint64_t gap = 0;     // unchanged answers of its kind before it; taps before a check or end
    int character = 0;    // keys
    int scan = 0;
    uint32_t subTick = 0;  // keyWait: PC timer counts into the tick
    int64_t value = 0;    // clockText HHMMSS, seedTime hundredths, a state, a status, a flag
    std::string name;     // facts about files
    std::string content;  // kept reads, notes
    uint64_t size = 0;    // readLarge
    uint64_t hash = 0;    // readLarge: content hash; check: hash of the shown page
    uint32_t randomState = 0;  // check
    int shownPage = 0;         // check
};

// Builds a recording: the header, then one record at a time (bytes appended to `out`).
struct Writer {
    std::string out;
    uint64_t tick = 0;
    int lastCharacter = -1, lastScan = -1;
    int64_t clockText = 0, seedTime = 0;
};
void writeHeader(Writer& writer, const std::string& notes);
// Appends one record; its tick never runs back (an earlier one is taken as the last).
// keyWait/key records with the previous key are written as sameKey where they can be.
void writeRecord(Writer& writer, const Record& record);

struct Header {
    int version = 0;
    std::string notes;
    size_t recordsStart = 0;
};
// False with a reason for a file that is not a recording this program reads.
bool readHeader(const std::string& bytes, Header& header, std::string& error);

// Reads the records one by one from after the header.
struct Reader {
    const std::string* bytes = nullptr;
    size_t pos = 0;
    uint64_t tick = 0;
    int lastCharacter = -1, lastScan = -1;
    int64_t clockText = 0, seedTime = 0;
    std::string error;  // why the last next() returned false at a place that was not the end
};
void startReading(Reader& reader, const std::string& bytes, const Header& header);
// The next whole record; false at the end of the file, or where a record is cut or damaged
// (error says which; the reader stays there).
bool nextRecord(Reader& reader, Record& record);

// What a whole recording holds, read once from end to end.
struct Summary {
    Header header;
    uint64_t records = 0;
    uint64_t ticks = 0;       // the tick of the last whole record
    bool ended = false;       // an end record was read
    bool closed = false;      // ... ended from outside
    int64_t status = 0;       // ... the exit status
    size_t wholeBytes = 0;    // the bytes up to the end of the last whole record
    std::string notes;        // the header's notes and every note record, in order
    std::string damage;       // why reading stopped before the end of the file
};
bool summarize(const std::string& bytes, Summary& summary, std::string& error);

// The value of `key` in key=value lines ("" when absent); the last one counts.
std::string noteValue(const std::string& notes, const std::string& key);

uint64_t hash64(const void* data, size_t size);

}  // namespace tiltblox::recording
