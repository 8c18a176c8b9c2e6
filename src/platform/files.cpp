// files.cpp - the small data files beside the program: the one safe opening for every read,
// existence, safe rewrite under locks, and field reading.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/os/os.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

constexpr size_t fileNameLimit = 79;

// The one opening for every read of the game's files: only a regular file counts, and the
// opening never waits (a FIFO, a device, a socket or a folder at the name is none of the
// game's files and is never opened as one). `why` says what stood in the way, if asked.
os::FileHandle openForReading(const std::string& name, FileState& state, std::string* why = nullptr) {
    state = FileState::unusable;
    if (name.empty()) {
        state = FileState::missing;
        return os::noFile;
    }
    bool gone = false;
    const os::FileHandle file = os::openRegularForReading(name, gone, why);
    if (gone) state = FileState::missing;
    if (file != os::noFile) state = FileState::readable;
    return file;
}

// Reads up to `limit` bytes; false on a read error.
bool readUpTo(os::FileHandle file, std::string& data, size_t limit) {
    data.clear();
    char chunk[4096];
    while (data.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - data.size());
        const long got = os::readSome(file, chunk, want);
        if (got < 0) return false;
        if (got == 0) break;
        data.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

bool temporaryName(const std::string& entryName, const std::string& prefix) {
    if (entryName.compare(0, prefix.size(), prefix) != 0) return false;
    // Only our own pattern: the prefix, digits, a point, digits.
    const std::string rest = entryName.substr(prefix.size());
    const size_t point = rest.find('.');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return point != std::string::npos && digits(rest.substr(0, point)) && digits(rest.substr(point + 1));
}

// A link leads the write out of the game's folder: only a file the game could have written is
// replaced there (the player's own, reading as one of the game's files of that kind), and a
// new one is made only in a folder of the player's. So a link never lets the game destroy a
// file it did not write.
bool mayWriteThroughLink(const std::string& target, bool replacing, bool readsAsOurs) {
    if (replacing) return readsAsOurs && os::ownedByThisUser(target);
    return os::ownedByThisUser(os::folderOf(target));
}

}  // namespace

FileState fileState(const std::string& name) {
    FileState state = FileState::missing;
    if (!capture::answersFile(name)) {
        const os::FileHandle file = openForReading(name.substr(0, fileNameLimit), state);
        if (file != os::noFile) os::closeFile(file);
    }
    return capture::stateOf(name, state);
}

bool fileExists(const std::string& name) { return fileState(name) == FileState::readable; }

void deleteFile(const std::string& name) {
    capture::deleted(name);
    if (os::removeFile(name)) backend::keepFiles();
}

std::string fileNumber(double number) { return numberToText(number) + " "; }

namespace {

bool writeToDisk(const std::string& name, const std::string& content, bool readsAsOurs) {
    if (name.empty()) return false;
    // Through a link the file it points to is replaced, in its own folder, so that files
    // kept elsewhere through links stay there.
    std::string target;
    if (!os::followLinks(name, target)) return false;
    const os::Kind kind = os::kindOf(target);
    const bool replacing = kind == os::Kind::regularFile;
    if (kind == os::Kind::other) return false;  // not one of the game's files: left alone
    if (target != name && !mayWriteThroughLink(target, replacing, readsAsOurs)) {
        errno = EPERM;
        return false;
    }

    // A fresh name beside the target, ours alone, locked until the rename so that another
    // copy's start-up knows the write is alive.
    static unsigned counter = 0;
    std::string tempName;
    os::FileHandle file = os::noFile;
    for (int attempt = 0; attempt < 100 && file == os::noFile; ++attempt) {
        tempName = target + ".tmp" + std::to_string(os::processNumber()) + "." + std::to_string(++counter);
        bool exists = false;
        file = os::createExclusive(tempName, exists);
        if (file == os::noFile && !exists) return false;
    }
    if (file == os::noFile) return false;

    const os::FileHandle lock = os::keepLock(file);  // held over the close below

    // The rewrite keeps the owner where it may and the permissions always; the content
    // reaches the disk and the file is closed before it takes the name.
    bool ok = lock != os::noFile;
    if (ok && replacing) ok = os::copyPermissions(file, target);
    if (ok) ok = os::writeAll(file, content.data(), content.size());
    if (ok) ok = os::flushToDisk(file);
    if (!os::closeFile(file)) ok = false;
    if (ok && !os::replaceFile(tempName, target)) ok = false;
    if (!ok) os::removeFile(tempName);
    if (lock != os::noFile) os::closeFile(lock);
    if (!ok) return false;

    // The new content is what the name holds now; the rename is made durable where the
    // folder allows it.
    os::flushFolderOf(target);
    return backend::keepFiles();
}

}  // namespace

// A replay writes as the recorded run did (its files are compared), and answers as it was answered.
bool writeFileSafely(const std::string& name, const std::string& content, bool readsAsOurs) {
    return capture::written(name, content, writeToDisk(name, content, readsAsOurs));
}

void removeLeftoverTemporaries(const std::string& name) {
    std::string target;
    if (!os::followLinks(name, target)) return;
    const std::string folder = os::folderOf(target);
    const std::string prefix = os::baseNameOf(target) + ".tmp";
    const bool bare = folder == "." && os::baseNameOf(target) == target;
    for (const std::string& entryName : os::folderEntries(folder)) {
        if (!temporaryName(entryName, prefix)) continue;
        // A temporary whose lock is held belongs to a write that is still going on, in another
        // copy of the game: only those nobody holds are leftovers.
        os::removeIfUnlocked(bare ? entryName : folder + "/" + entryName);
    }
}

int lockForRewrite(const std::string& name) {
    std::string target;
    if (!os::followLinks(name, target)) return -1;
    const os::FileHandle lock = os::lockForRewrite(target);
    return lock == os::noFile ? -1 : static_cast<int>(lock);
}

void unlockRewrite(int lock) {
    if (lock >= 0) os::unlockRewrite(lock);
}

namespace {

FileState readFromDisk(const std::string& name, std::string& content, size_t maxBytes) {
    content.clear();
    FileState state;
    const os::FileHandle file = openForReading(name, state);
    if (file == os::noFile) return state;
    std::string data;
    const bool ok = readUpTo(file, data, maxBytes);
    os::closeFile(file);
    content = std::move(data);  // on a failed read, what came before the failure
    return ok ? FileState::readable : FileState::unusable;
}

}  // namespace

FileState readFileStart(const std::string& name, std::string& content, size_t maxBytes) {
    FileState state = FileState::missing;
    switch (capture::replayRead(name, state, content)) {
    case capture::ReadAnswer::given: return state;
    case capture::ReadAnswer::fromDisk:
        state = readFromDisk(name, content, maxBytes);
        capture::checkDiskRead(name, state, content);
        return state;
    case capture::ReadAnswer::none: break;
    }
    state = readFromDisk(name, content, maxBytes);
    capture::noteRead(name, state, content);
    return state;
}

bool readFileLimited(const std::string& name, std::string& content, size_t maxBytes) {
    std::string why;
    return readSmallFile(name, content, maxBytes, why) == FileState::readable;
}

namespace {

FileState readSmallFromDisk(const std::string& name, std::string& content, size_t maxBytes, std::string& why) {
    content.clear();
    why.clear();
    FileState state;
    const os::FileHandle file = openForReading(name, state, &why);
    if (file == os::noFile) return state;
    std::string data;
    const bool ok = readUpTo(file, data, maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1);
    const int cause = errno;
    os::closeFile(file);
    if (!ok) {
        why = std::strerror(cause);
        return FileState::unusable;
    }
    if (data.size() > maxBytes) {
        why = maxBytes % 1024 == 0 ? "it is larger than " + std::to_string(maxBytes / 1024) + " KiB"
                                   : "it is larger than " + std::to_string(maxBytes) + " bytes";
        return FileState::unusable;
    }
    content = std::move(data);
    return FileState::readable;
}

}  // namespace

// A recording keeps what was read, or why nothing was.
FileState readSmallFile(const std::string& name, std::string& content, size_t maxBytes, std::string& why) {
    FileState state = FileState::missing;
    std::string answer;
    switch (capture::replayRead(name, state, answer)) {
    case capture::ReadAnswer::given:
        content = state == FileState::readable ? answer : std::string();
        why = state == FileState::readable ? std::string() : answer;
        return state;
    case capture::ReadAnswer::fromDisk:
        state = readSmallFromDisk(name, content, maxBytes, why);
        capture::checkDiskRead(name, state, state == FileState::readable ? content : why);
        return state;
    case capture::ReadAnswer::none: break;
    }
    state = readSmallFromDisk(name, content, maxBytes, why);
    capture::noteRead(name, state, state == FileState::readable ? content : why);
    return state;
}

// ---------------------------------------------------------------- field reading

namespace {

bool atEnd(const FieldReader& reader) { return reader.pos >= reader.data.size(); }
char peek(const FieldReader& reader) { return reader.data[reader.pos]; }

void skipBlanks(FieldReader& reader) {
    while (!atEnd(reader) && peek(reader) == ' ') ++reader.pos;
}

// The comma that ends a field, or a line end (carriage return with its line feed).
void consumeSeparator(FieldReader& reader) {
    if (atEnd(reader)) return;
    const char c = peek(reader);
    if (c == ',') {
        ++reader.pos;
    } else if (c == '\r') {
        ++reader.pos;
        if (!atEnd(reader) && peek(reader) == '\n') ++reader.pos;
    } else if (c == '\n') {
        ++reader.pos;
    }
}

}  // namespace

double readNumberField(FieldReader& reader) {
    skipBlanks(reader);
    std::string text;
    while (!atEnd(reader)) {
        const char c = peek(reader);
        if (c == ' ' || c == ',' || c == '\r' || c == '\n') break;
        if (c != '\0') text += c;
        ++reader.pos;
    }
    skipBlanks(reader);
    consumeSeparator(reader);
    return textToNumber(text);
}

std::string readTextField(FieldReader& reader) {
    skipBlanks(reader);
    std::string text;
    if (!atEnd(reader) && peek(reader) == '"') {
        ++reader.pos;
        while (!atEnd(reader) && peek(reader) != '"') {
            if (peek(reader) != '\0') text += peek(reader);
            ++reader.pos;
        }
        if (!atEnd(reader)) ++reader.pos;  // the closing mark
        skipBlanks(reader);
        consumeSeparator(reader);
        return text;
    }
    char previous = '\0';
    while (!atEnd(reader)) {
        const char c = peek(reader);
        if (c == ',') break;
        if (c == '\r' && previous != '\n') break;
        if (c != '\n' && c != '\r' && c != '\0') text += c;
        previous = c;
        ++reader.pos;
    }
    consumeSeparator(reader);
    return text;
}

bool fieldsLeft(const FieldReader& reader) { return !atEnd(reader); }

}  // namespace tiltblox
