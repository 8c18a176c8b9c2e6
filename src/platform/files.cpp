// files.cpp - the small data files beside the program: the one safe opening for every read,
// existence, safe rewrite under locks, and field reading.
#include <sys/file.h>
#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/platform.h"

namespace tiltblox {

namespace {

constexpr size_t fileNameLimit = 79;
constexpr int longestLinkChain = 40;

// Closes a descriptor, retrying only where the kernel asks for it.
bool closeDescriptor(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool syncDescriptor(int fd) {
    int result;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

void takeLock(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

std::string folderOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

std::string baseNameOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The file a name stands for: the name itself, or where its chain of links ends (which
// need not exist yet). False for a chain that loops or runs too long.
bool followLinks(const std::string& name, std::string& target) {
    target = name;
    for (int hop = 0; hop < longestLinkChain; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return false;
        link.resize(static_cast<size_t>(length));
        const size_t slash = target.find_last_of('/');
        target = link.front() == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    return false;
}

// The one opening for every read of the game's files: only a regular file counts, and the
// opening never waits (a FIFO, a device, a socket or a folder at the name is none of the
// game's files and is never opened as one).
int openForReading(const std::string& name, FileState& state) {
    state = FileState::unusable;
    if (name.empty()) {
        state = FileState::missing;
        return -1;
    }
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) state = FileState::missing;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) state = FileState::missing;
        return -1;
    }
    // The name may have changed hands between the two looks: the descriptor decides.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    state = FileState::readable;
    return fd;
}

// Reads up to `limit` bytes; false on a read error.
bool readUpTo(int fd, std::string& data, size_t limit) {
    data.clear();
    char chunk[4096];
    while (data.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - data.size());
        const ssize_t got = ::read(fd, chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;  // a regular file never asks to wait; anything else is a failed read
        }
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

}  // namespace

FileState fileState(const std::string& name) {
    FileState state;
    const int fd = openForReading(name.substr(0, fileNameLimit), state);
    if (fd >= 0) ::close(fd);
    return state;
}

bool fileExists(const std::string& name) { return fileState(name) == FileState::readable; }

void deleteFile(const std::string& name) {
    if (std::remove(name.c_str()) == 0) backend::keepFiles();
}

std::string fileNumber(double number) { return numberToText(number) + " "; }

bool writeFileSafely(const std::string& name, const std::string& content) {
    if (name.empty()) return false;
    // Through a link the file it points to is replaced, in its own folder, so that files
    // kept elsewhere through links stay there.
    std::string target;
    if (!followLinks(name, target)) return false;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return false;  // not one of the game's files: left alone

    // A fresh name beside the target; O_EXCL makes sure it is ours alone, and the lock held
    // until the rename tells another copy's start-up that the write is alive.
    static unsigned counter = 0;
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++counter);
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        takeLock(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {  // cleared away before the lock was ours
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return false;
    const int lock = ::dup(fd);  // keeps the lock over the close below

    bool ok = lock >= 0;
    if (ok && replacing) {
        // The rewrite keeps the owner where it may and the permissions always.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 0777) == 0;
    }
    if (ok) ok = writeAll(fd, content.data(), content.size());
    if (ok) ok = syncDescriptor(fd);
    if (!closeDescriptor(fd)) ok = false;
    if (ok && std::rename(tempName.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tempName.c_str());
    if (lock >= 0) ::close(lock);
    if (!ok) return false;

    // The new content is what the name holds now. Making the rename durable is done where the
    // folder allows it; a folder that cannot be synced does not undo the write.
    const int folderFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        syncDescriptor(folderFd);
        ::close(folderFd);
    }
    return backend::keepFiles();
}

void removeLeftoverTemporaries(const std::string& name) {
    std::string target;
    if (!followLinks(name, target)) return;
    const std::string folder = folderOf(target);
    const std::string prefix = baseNameOf(target) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (!temporaryName(entryName, prefix)) continue;
        const std::string path = (target.find('/') == std::string::npos ? std::string() : folder + "/") + entryName;
        // A temporary whose lock is held belongs to a write that is still going on, in another
        // copy of the game: only those nobody holds are leftovers.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

int lockForRewrite(const std::string& name) {
    std::string target;
    if (!followLinks(name, target)) return -1;
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    takeLock(fd);
    return fd;
}

void unlockRewrite(int lock) {
    if (lock >= 0) ::close(lock);
}

FileState readFileStart(const std::string& name, std::string& content, size_t maxBytes) {
    content.clear();
    FileState state;
    const int fd = openForReading(name, state);
    if (fd < 0) return state;
    std::string data;
    const bool ok = readUpTo(fd, data, maxBytes);
    ::close(fd);
    content = std::move(data);  // on a failed read, what came before the failure
    return ok ? FileState::readable : FileState::unusable;
}

bool readFileLimited(const std::string& name, std::string& content, size_t maxBytes) {
    const FileState state = readFileStart(name, content, maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1);
    if (state != FileState::readable || content.size() > maxBytes) {
        content.clear();
        return false;
    }
    return true;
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
