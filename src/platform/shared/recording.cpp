// recording.cpp - writing and reading the recording file, record by record.
#include "platform/shared/recording.h"

#include <cstring>

namespace tiltblox::recording {

namespace {

// Turns a run's records into compact bytes and decodes those bytes back. The writer and the reader
// each hold the same running state: last tick, last key and the last value of both times. Most
// numbers are stored relative to that state, so a record can be understood only after all those
// before it, in order. writeHeader and startReading set the state to the same starting values;
// writeRecord and nextRecord then advance it by the same rules, so a change to one needs the
// matching change in the other. Decoding goes through Cursor, which tells bytes that ran out from
// bytes that break a rule. summarize drives the reader over a whole recording, and noteValue
// searches the notes it gathers.
constexpr int tickInHeader = 31;  // the low five bits: this many and more follow as a varint

// Seven bits go out per byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02. Zero still takes one byte, because the last byte is written outside the loop.
void putVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift left is done unsigned, since shifting out the top bit of a
// signed number could overflow.
uint64_t zigzag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

// The low bit chooses whether all bits are flipped: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
int64_t unzigzag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// Lowest byte first whatever the byte order of the machine; Cursor::fixed reads it back with the
// same count.
void putFixed(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putText(std::string& out, const std::string& text) {
    putVarint(out, text.size());
    out += text;
}

// A cursor over bytes that fails (and stays failed) when a read runs past the end.
struct Cursor {
    const std::string& bytes;
    size_t pos;
    // Set when the bytes end before a value does; damaged is set when the bytes are there but
    // break a rule. Callers pick their error text by these two.
    bool cut = false;
    bool damaged = false;

    bool byte(uint8_t& value) {
        if (pos >= bytes.size()) {
            cut = true;
            return false;
        }
        value = static_cast<uint8_t>(bytes[pos++]);
        return true;
    }
    // On failure, value may hold the bits gathered so far, so callers must look at the result
    // first.
    bool varint(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            // The tenth byte has room for bit 63 only, so anything above 1, including a
            // continuation bit, would not fit in 64 bits.
            if (shift == 63 && b > 1) break;
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return true;
        }
        damaged = true;  // longer than any 64-bit number
        return false;
    }
    bool fixed(uint64_t& value, int count) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            value |= static_cast<uint64_t>(b) << (8 * i);
        }
        return true;
    }
    // Leaves out untouched on failure.
    bool text(std::string& out, size_t limit) {
        uint64_t length = 0;
        if (!varint(length)) return false;
        // The limit is tested before the bytes left, so an overlong length counts as damage even
        // when the file also ends early.
        if (length > limit) {
            damaged = true;
            return false;
        }
        // The subtraction cannot wrap, because pos is never moved past the end.
        if (bytes.size() - pos < length) {
            cut = true;
            return false;
        }
        out.assign(bytes, pos, static_cast<size_t>(length));
        pos += static_cast<size_t>(length);
        return true;
    }
};

bool validState(int64_t value) { return value >= 0 && value <= 2; }

}  // namespace

// Works byte by byte, so the order of the bytes matters. The product wraps modulo 2^64, which is
// well defined for unsigned numbers. With size 0 the starting value comes back unchanged.
uint64_t hash64(const void* data, size_t size) {
    // FNV-1a, 64 bits
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Must come before the first writeRecord: it empties the writer, dropping bytes and running state
// from an earlier recording. Notes over the limit are cut, since readHeader refuses a longer
// block.
void writeHeader(Writer& writer, const std::string& notes) {
    writer = Writer{};
    writer.out.append(magic, sizeof magic);
    writer.out += static_cast<char>(formatVersion);
    putText(writer.out, notes.substr(0, notesLimit));
}

void writeRecord(Writer& writer, const Record& record) {
    std::string& out = writer.out;
    // With the writer at tick 9, a record of tick 5 is written with delta 0; without this the
    // unsigned difference would wrap to a huge number.
    const uint64_t tick = record.tick > writer.tick ? record.tick : writer.tick;
    const uint64_t delta = tick - writer.tick;
    writer.tick = tick;
    Kind kind = record.kind;
    const bool repeat = record.character == writer.lastCharacter && record.scan == writer.lastScan;
    // Only a plain key is shortened. A keyWait with the same key stays whole, because sameKey has
    // no place for its subTick.
    if (kind == Kind::key && repeat) kind = Kind::sameKey;
    const uint8_t head = static_cast<uint8_t>(static_cast<int>(kind) << 5);
    // The value 31 is the escape, so a delta of exactly 31 also goes out as a varint. A tick
    // record (kind 3) with delta 5 starts with 65; with delta 40 it starts with 7F 28.
    if (delta < tickInHeader) {
        out += static_cast<char>(head | delta);
    } else {
        out += static_cast<char>(head | tickInHeader);
        putVarint(out, delta);
    }
    switch (kind) {
    case Kind::key:
    case Kind::keyWait:
        putVarint(out, record.gap);
        out += static_cast<char>(record.character & 0xFF);
        out += static_cast<char>(record.scan & 0xFF);
        if (kind == Kind::keyWait) putVarint(out, record.subTick);
        // Keeps the masked values, which are what the reader gets back from the two bytes, so both
        // sides remember the same key.
        writer.lastCharacter = record.character & 0xFF;
        writer.lastScan = record.scan & 0xFF;
        break;
    case Kind::sameKey:
    case Kind::tick:
        putVarint(out, record.gap);
        break;
    case Kind::clockText:
        putVarint(out, record.gap);
        // Only the difference from the last value is stored: 125959 to 130000 is 4041, zigzagged
        // 8082, which takes two bytes. The new value must become the base afterwards, as
        // nextRecord does once it accepts the record.
        putVarint(out, zigzag(record.value - writer.clockText));
        writer.clockText = record.value;
        break;
    case Kind::seedTime:
        putVarint(out, record.gap);
        putVarint(out, zigzag(record.value - writer.seedTime));
        writer.seedTime = record.value;
        break;
    case Kind::check:
        putVarint(out, record.gap);
        putFixed(out, record.hash, 8);
        // Only the low 24 bits of the random state are kept, so a comparison after reading must
        // use those bits alone.
        putFixed(out, record.randomState & 0xFFFFFF, 3);
        out += static_cast<char>(record.shownPage & 1);
        break;
    case Kind::fact:
        // Facts have their own second byte for the type, and only the two end facts store a gap.
        out += static_cast<char>(record.fact);
        switch (record.fact) {
        case Fact::display: out += static_cast<char>(record.value != 0); break;
        case Fact::fileState:
        case Fact::readKnown:
        case Fact::write:
            // Names, kept content and notes are cut to the same limits the reader enforces; a
            // longer text would make it reject the record.
            putText(out, record.name.substr(0, nameLimit));
            out += static_cast<char>(record.value);
            break;
        case Fact::readKept:
            putText(out, record.name.substr(0, nameLimit));
            out += static_cast<char>(record.value);
            putText(out, record.content.substr(0, keptContentLimit));
            break;
        case Fact::readLarge:
            putText(out, record.name.substr(0, nameLimit));
            out += static_cast<char>(record.value);
            putVarint(out, record.size);
            putFixed(out, record.hash, 8);
            break;
        case Fact::exitEnd:
            putVarint(out, record.gap);
            putVarint(out, zigzag(record.value));
            break;
        case Fact::closedEnd: putVarint(out, record.gap); break;
        case Fact::note: putText(out, record.content.substr(0, notesLimit)); break;
        }
        break;
    }
}

bool readHeader(const std::string& bytes, Header& header, std::string& error) {
    header = Header{};
    // The size is tested first so that memcmp does not read beyond a very short file.
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        error = "not a recording of this game (its first bytes are not a recording's)";
        return false;
    }
    if (bytes.size() > fileLimit) {
        error = "larger than any recording (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    Cursor cursor{bytes, sizeof magic};
    uint8_t version = 0;
    if (!cursor.byte(version)) {
        error = "cut short inside its header";
        return false;
    }
    if (version != formatVersion) {
        error = "a recording of format " + std::to_string(version) + ", which this program does not read";
        return false;
    }
    if (!cursor.text(header.notes, notesLimit)) {
        error = cursor.cut ? "cut short inside its header" : "a damaged header";
        return false;
    }
    // Filled in only once everything before it has been accepted, so after a failure the header
    // still holds its defaults.
    header.version = version;
    header.recordsStart = cursor.pos;
    return true;
}

void startReading(Reader& reader, const std::string& bytes, const Header& header) {
    reader = Reader{};
    // Only the address is kept: the string must outlive the reader and stay unchanged while
    // records are read.
    reader.bytes = &bytes;
    reader.pos = header.recordsStart;
}

// Decodes with a cursor of its own and moves the reader only after the whole record is accepted,
// so a failed call can be repeated with the same outcome. The record is overwritten even on
// failure and must not be used then. False with an empty error means the end of the bytes.
bool nextRecord(Reader& reader, Record& record) {
    reader.error.clear();
    if (reader.bytes == nullptr || reader.pos >= reader.bytes->size()) return false;
    Cursor cursor{*reader.bytes, reader.pos};
    record = Record{};
    uint8_t head = 0;
    // The result can be ignored, as the test above made sure that at least one byte is left.
    cursor.byte(head);
    record.kind = static_cast<Kind>(head >> 5);
    uint64_t delta = head & tickInHeader;
    bool ok = delta < tickInHeader || cursor.varint(delta);
    // Compared by subtraction so that a huge delta cannot wrap the sum. The reader's tick stays
    // within ticksLimit through this same test, so the difference does not go below zero.
    if (ok && delta > ticksLimit - reader.tick) {
        cursor.damaged = true;
        ok = false;
    }
    record.tick = reader.tick + delta;
    uint64_t number = 0;
    uint8_t b = 0;
    if (ok) {
        switch (record.kind) {
        case Kind::key:
        case Kind::keyWait: {
            uint8_t character = 0, scan = 0;
            ok = cursor.varint(record.gap) && cursor.byte(character) && cursor.byte(scan);
            record.character = character;
            record.scan = scan;
            if (ok && record.kind == Kind::keyWait) {
                ok = cursor.varint(number);
                // Tested while still 64 bits wide; narrowing first would let an oversized number
                // pass as a small one.
                if (ok && number >= 65536) {
                    cursor.damaged = true;
                    ok = false;
                }
                record.subTick = static_cast<uint32_t>(number);
            }
            break;
        }
        case Kind::sameKey:
            ok = cursor.varint(record.gap);
            if (ok && reader.lastCharacter < 0) {
                cursor.damaged = true;  // no key came before it
                ok = false;
            }
            record.character = reader.lastCharacter;
            record.scan = reader.lastScan;
            break;
        case Kind::tick: ok = cursor.varint(record.gap); break;
        case Kind::clockText:
        case Kind::seedTime: {
            ok = cursor.varint(record.gap) && cursor.varint(number);
            // Picks the running value the difference applies to. It is only read here, and changes
            // once the record is accepted.
            int64_t& last = record.kind == Kind::clockText ? reader.clockText : reader.seedTime;
            const int64_t change = unzigzag(number);
            // A time of day is a small number: anything outside a few days is damage.
            const int64_t value = ok ? last + change : 0;
            if (ok && (change > 100000000 || change < -100000000 || value < 0 || value > 100000000)) {
                cursor.damaged = true;
                ok = false;
            }
            record.value = value;
            break;
        }
        case Kind::check:
            // The chain reads the fields in the order they were written and stops at the first
            // that fails.
            ok = cursor.varint(record.gap) && cursor.fixed(record.hash, 8) && cursor.fixed(number, 3) && cursor.byte(b);
            record.randomState = static_cast<uint32_t>(number);
            record.shownPage = b;
            if (ok && b > 1) {
                cursor.damaged = true;
                ok = false;
            }
            break;
        case Kind::fact:
            ok = cursor.byte(b);
            record.fact = static_cast<Fact>(b);
            if (!ok) break;
            switch (record.fact) {
            case Fact::display:
                ok = cursor.byte(b);
                record.value = b;
                if (ok && b > 1) cursor.damaged = true;
                break;
            case Fact::fileState:
            case Fact::readKnown:
            case Fact::write:
            case Fact::readKept:
            case Fact::readLarge:
                ok = cursor.text(record.name, nameLimit) && cursor.byte(b);
                record.value = b;
                // A write holds a flag, 0 or 1; the other file facts hold a state from 0 to 2.
                // With a bad value the content or size after it is not read.
                if (ok && (record.fact == Fact::write ? b > 1 : !validState(b))) cursor.damaged = true;
                if (ok && !cursor.damaged && record.fact == Fact::readKept)
                    ok = cursor.text(record.content, keptContentLimit);
                if (ok && !cursor.damaged && record.fact == Fact::readLarge)
                    ok = cursor.varint(record.size) && cursor.fixed(record.hash, 8);
                break;
            case Fact::exitEnd:
                ok = cursor.varint(record.gap) && cursor.varint(number);
                record.value = unzigzag(number);
                if (ok && (record.value < -255 || record.value > 255)) cursor.damaged = true;
                break;
            case Fact::closedEnd: ok = cursor.varint(record.gap); break;
            case Fact::note: ok = cursor.text(record.content, notesLimit); break;
            // A fact byte above the last known type has no known length, so reading cannot
            // continue past it.
            default: cursor.damaged = true; break;
            }
            // Several cases above only mark the cursor as damaged and leave ok true; this brings
            // the two together.
            if (cursor.damaged) ok = false;
            break;
        }
    }
    if (!ok || cursor.damaged) {
        reader.error = cursor.damaged ? "a damaged record" : "a record cut short";
        return false;
    }
    reader.pos = cursor.pos;
    reader.tick = record.tick;
    // Both full key kinds set the key that a later sameKey refers to, matching the writer. A
    // sameKey leaves it as it is.
    if (record.kind == Kind::key || record.kind == Kind::keyWait) {
        reader.lastCharacter = record.character;
        reader.lastScan = record.scan;
    }
    if (record.kind == Kind::clockText) reader.clockText = record.value;
    if (record.kind == Kind::seedTime) reader.seedTime = record.value;
    return true;
}

// Returns false only for a bad header. Trouble among the records still gives true, with the totals
// up to that point and the reason in damage.
bool summarize(const std::string& bytes, Summary& summary, std::string& error) {
    summary = Summary{};
    if (!readHeader(bytes, summary.header, error)) return false;
    summary.notes = summary.header.notes;
    Reader reader;
    startReading(reader, bytes, summary.header);
    summary.wholeBytes = reader.pos;
    Record record;
    // The test of ended comes first, so no record is consumed after the end record before the
    // second loop takes over.
    while (!summary.ended && nextRecord(reader, record)) {
        summary.records++;
        summary.ticks = record.tick;
        summary.wholeBytes = reader.pos;
        if (record.kind != Kind::fact) continue;
        if (record.fact == Fact::note) {
            // A newline is put between blocks so that each note starts its own line: "a=1" and
            // "b=2" would otherwise merge into one value for a.
            if (!summary.notes.empty() && summary.notes.back() != '\n') summary.notes += '\n';
            summary.notes += record.content;
        } else if (record.fact == Fact::exitEnd || record.fact == Fact::closedEnd) {
            summary.ended = true;
            summary.closed = record.fact == Fact::closedEnd;
            // For closedEnd this is 0, since nextRecord clears the record and that fact stores no
            // value.
            summary.status = record.value;
        }
    }
    // Notes may follow the end (what the run earned is known only once it is over).
    while (summary.ended && nextRecord(reader, record)) {
        // Records after the end are left out of records and ticks, and only notes move wholeBytes
        // on.
        if (record.kind == Kind::fact && record.fact == Fact::note) {
            if (!summary.notes.empty() && summary.notes.back() != '\n') summary.notes += '\n';
            summary.notes += record.content;
            summary.wholeBytes = reader.pos;
        }
    }
    // Each nextRecord call clears the error first, so this is empty when reading stopped at the
    // end of the bytes.
    summary.damage = reader.error;
    return true;
}

std::string noteValue(const std::string& notes, const std::string& key) {
    std::string value;
    size_t start = 0;
    while (start < notes.size()) {
        size_t end = notes.find('\n', start);
        if (end == std::string::npos) end = notes.size();
        // The '=' must follow the key directly and lie within the line, so "see" does not match
        // "seed=7". The scan goes on after a match: "seed=7", then "seed=9" gives "9". An absent
        // key and one with an empty value give the same result.
        if (notes.compare(start, key.size(), key) == 0 && start + key.size() < end && notes[start + key.size()] == '=')
            value = notes.substr(start + key.size() + 1, end - start - key.size() - 1);
        start = end + 1;
    }
    return value;
}

}  // namespace tiltblox::recording
