// files.cpp - the small data files beside the program: existence, safe rewrite, field reading.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace tiltblox {

namespace {

constexpr size_t fileNameLimit = 79;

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

std::string folderOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

}  // namespace

bool fileExists(const std::string& name) {
    const std::string shortName = name.substr(0, fileNameLimit);
    if (shortName.empty()) return false;
    const int fd = ::open(shortName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
}

void deleteFile(const std::string& name) { std::remove(name.c_str()); }

std::string fileNumber(double number) { return numberToText(number) + " "; }

bool writeFileSafely(const std::string& name, const std::string& content) {
    if (name.empty()) return false;
    const std::string folder = folderOf(name);

    // A fresh name beside the target; O_EXCL makes sure it is ours alone.
    static unsigned counter = 0;
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = name + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++counter);
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, content.data(), content.size());
    if (ok) {
        while (::fsync(fd) != 0) {
            if (errno != EINTR) {
                ok = false;
                break;
            }
        }
    }
    if (!closeDescriptor(fd)) ok = false;
    if (ok && std::rename(tempName.c_str(), name.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }

    // Make the rename itself durable. Folders that cannot be synced are left as they are.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        int result;
        while ((result = ::fsync(folderFd)) != 0 && errno == EINTR) {
        }
        const bool unsupported = result != 0 && (errno == EINVAL || errno == ENOTSUP || errno == EROFS);
        ::close(folderFd);
        if (result != 0 && !unsupported) return false;
    }
    return true;
}

void removeLeftoverTemporaries(const std::string& name) {
    const std::string folder = folderOf(name);
    const size_t slash = name.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? name : name.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.compare(0, prefix.size(), prefix) != 0) continue;
        // Only our own pattern: the prefix, digits, a point, digits.
        const std::string rest = entryName.substr(prefix.size());
        const size_t point = rest.find('.');
        const auto digits = [](const std::string& text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        };
        if (point == std::string::npos || !digits(rest.substr(0, point)) || !digits(rest.substr(point + 1))) {
            continue;
        }
        const std::string path = (slash == std::string::npos ? std::string() : folder + "/") + entryName;
        ::unlink(path.c_str());
    }
    ::closedir(dir);
}

bool readFileLimited(const std::string& name, std::string& content, size_t maxBytes) {
    content.clear();
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return false;
    std::string data;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            if (data.size() + got > maxBytes) {
                ok = false;
                break;
            }
            data.append(chunk, got);
        }
        if (got < sizeof chunk) {
            if (std::ferror(file)) ok = false;
            break;
        }
    }
    std::fclose(file);
    if (!ok) return false;
    content = std::move(data);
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
