// posix.cpp - files and folders on Linux and the other POSIX systems (the browser's file
// system too): descriptors, flock, rename and the XDG folders.
#include <sys/file.h>
#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/os/os.h"

namespace tiltblox::os {

namespace {

// Carries out the os.h calls with POSIX descriptors, a FileHandle being the descriptor number
// itself. Two flock locks work here: createExclusive locks a new file so that removeIfUnlocked can
// tell a running write from a leftover, and lockForRewrite locks the folder so that rewrites take
// turns. Opening for reading checks the kind of file before and after the open. The folder lookups
// go from the environment to fallbacks and skip what is not usable.
constexpr int longestLinkChain = 40;

// noFile stays -1 here, which the system calls refuse as a bad descriptor.
int descriptor(FileHandle file) { return static_cast<int>(file); }

bool syncDescriptor(int fd) {
    int result;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Waits as long as another open file holds the lock; a signal only starts the wait again.
void takeLock(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The pictures folder named in the player's user-dirs file, as xdg-user-dir reads it:
// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path; empty when there is none.
std::string userDirsPictures(const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative path does not count and gives way to the usual folder under home.
    if (config.empty() || config[0] != '/') config = home + "/.config";
    // Read as the game's own files are: a small plain file only, never waited on.
    constexpr std::size_t userDirsLimit = 64 * 1024;
    bool gone = false;
    const FileHandle file = openRegularForReading(config + "/user-dirs.dirs", gone);
    if (file == noFile) return "";
    std::string text;
    char chunk[4096];
    long got = 0;
    // The last chunk is cut to the room left, so the text never grows past the limit. The end of
    // the file and a read error both end the loop.
    while (text.size() < userDirsLimit && (got = readSome(file, chunk, std::min(sizeof chunk, userDirsLimit - text.size()))) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    closeFile(file);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key must start the line, so a line commented out with # does not match. The first
        // match decides, even when its value is then refused.
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return "";
        std::string value = line.substr(key.size(), end - key.size());
        // With home "/home/me", "$HOME/Pictures" becomes "/home/me/Pictures".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            return "";
        return value;
    }
    return "";
}

}  // namespace

Kind kindOf(const std::string& name) {
    struct stat info {};
    // stat follows links, so a link whose end is missing counts as nothing. Other errors, such as
    // a folder that may not be searched, leave the answer open.
    if (::stat(name.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR ? Kind::nothing : Kind::cannotTell;
    return S_ISREG(info.st_mode) ? Kind::regularFile : Kind::other;
}

bool followLinks(const std::string& name, std::string& target) {
    target = name;
    // Each pass resolves one link. Two links that point at each other use up the passes and end in
    // false.
    for (int hop = 0; hop < longestLinkChain; ++hop) {
        struct stat info {};
        // A name that lstat cannot find also ends the chain with success, since the target need
        // not exist yet.
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        // Some file systems report size 0 for a link, hence the 255. The extra byte shows a cut:
        // readlink shortens without an error, so a completely filled buffer means the link may be
        // longer.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return false;
        link.resize(static_cast<size_t>(length));
        const size_t slash = target.find_last_of('/');
        // A relative link counts from the folder it lies in: "saves/a" pointing to "../b" gives
        // "saves/../b".
        target = link.front() == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    return false;
}

namespace {

// What a name that is not a regular file holds, in the words of a message.
const char* kindWords(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a plain file";
}

}  // namespace

FileHandle openRegularForReading(const std::string& name, bool& gone, std::string* why) {
    gone = false;
    const auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return noFile;
    };
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        gone = errno == ENOENT || errno == ENOTDIR;
        return refuse(std::strerror(errno));
    }
    // Refused before the open, because merely opening a device or a FIFO can have effects of its
    // own.
    if (!S_ISREG(info.st_mode)) return refuse(kindWords(info.st_mode));
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since the stat; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        gone = errno == ENOENT || errno == ENOTDIR;
        return refuse(std::strerror(errno));
    }
    // The name may have changed hands between the two looks: the descriptor decides.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("it changed while it was opened");
    }
    return fd;
}

// A read may return fewer bytes than asked for, so only 0 means the end.
long readSome(FileHandle file, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor(file), into, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;  // a regular file never asks to wait
    }
}

FileHandle createExclusive(const std::string& name, bool& exists) {
    exists = false;
    // O_EXCL also fails on a link at the name, so nothing is written through one. The umask
    // narrows the 0666.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        exists = errno == EEXIST;
        return noFile;
    }
    // The lock, held until the file is closed after its rename, tells another copy's start-up
    // that the write is alive.
    takeLock(fd);
    struct stat info {};
    // Between the open and the lock, another copy's removeIfUnlocked can lock and delete the file.
    // Its link count is then 0, and the name is reported as taken.
    if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {  // cleared away before the lock was ours
        ::close(fd);
        exists = true;
        return noFile;
    }
    return fd;
}

// flock belongs to the open file, which dup shares; a second open would have a lock of its own.
// The lock ends when both descriptors are closed.
FileHandle keepLock(FileHandle file) {
    const int lock = ::dup(descriptor(file));
    return lock < 0 ? noFile : lock;
}

bool ownedByThisUser(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool copyPermissions(FileHandle file, const std::string& model) {
    struct stat old {};
    if (::stat(model.c_str(), &old) != 0) return false;
    // The result is ignored because an ordinary user usually may not give a file to someone else.
    [[maybe_unused]] const int owned = ::fchown(descriptor(file), old.st_uid, old.st_gid);
    if ((old.st_mode & S_IRUSR) == 0) return true;  // mode 000 and the like: the next start could not read it
    // The mask leaves only the read, write and execute bits; setuid, setgid and sticky are not
    // carried over.
    return ::fchmod(descriptor(file), old.st_mode & 0777) == 0;
}

// write may take only part of the data, so the loop goes on from where it stopped. A return of 0
// counts as failure, or the loop might never end.
bool writeAll(FileHandle file, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor(file), data, size);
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

bool flushToDisk(FileHandle file) { return syncDescriptor(descriptor(file)); }

// rename swaps the name in one step, but only within one file system; across two it fails.
bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// A rename is recorded in the folder, so flushing the file alone does not make it durable.
void flushFolderOf(const std::string& name) {
    // A folder that cannot be synced does not undo the write.
    const int folderFd = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        syncDescriptor(folderFd);
        ::close(folderFd);
    }
}

// Closes a descriptor, retrying only where the kernel asks for it.
bool closeFile(FileHandle file) { return ::close(descriptor(file)) == 0 || errno == EINTR; }

// std::remove also takes an empty folder.
bool removeFile(const std::string& name) { return std::remove(name.c_str()) == 0; }

std::FILE* openForWriting(const std::string& name) { return std::fopen(name.c_str(), "wb"); }

void removeIfUnlocked(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    // Getting the lock without waiting shows that no write is running, in this process or another.
    // The second look at the name compares inode and device, so that a file which has since taken
    // the name is not deleted.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
        ::unlink(name.c_str());
    }
    ::close(fd);
}

// A folder that cannot be opened gives the same empty list as an empty one, and the names come in
// no particular order.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    ::closedir(dir);
    return names;
}

// One lock covers every file in the folder. Asking for it again while holding it, even for another
// file there, would wait forever, because each open has its own lock.
FileHandle lockForRewrite(const std::string& name) {
    // The folder is locked: the file itself is replaced by every rewrite.
    const int fd = ::open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return noFile;
    takeLock(fd);
    return fd;
}

// Closing the only descriptor releases the lock; noFile is accepted, so a failed lock needs no
// test before this call.
void unlockRewrite(FileHandle lock) {
    if (lock != noFile) ::close(descriptor(lock));
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can always be opened as a
// folder name.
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

unsigned long processNumber() { return static_cast<unsigned long>(::getpid()); }

bool isFolder(const std::string& name) {
    struct stat info {};
    return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeFolders(const std::string& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder's presence decides, not the call's result: create_directories also returns false
    // when there was nothing to make.
    if (isFolder(folder)) return true;
    why = error ? error.message() : "not a folder";
    return false;
}

bool changeFolder(const std::string& folder, std::string& why) {
    if (::chdir(folder.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
}

std::string settingsFolder() {
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config + "/tiltblox";
    const std::string home = environment("HOME");
    if (!home.empty() && home[0] == '/') return home + "/.config/tiltblox";
    return "";
}

// The launcher picks the player's folder and passes it with --data-dir.
std::string defaultDataFolder() { return ""; }

// The environment comes before the user-dirs file, then home and last the current folder. A named
// folder that does not exist is passed over, not created.
std::string picturesFolder() {
    const std::string home = environment("HOME");
    const std::string named = environment("XDG_PICTURES_DIR");
    if (isFolder(named)) return named;
    const std::string listed = userDirsPictures(home);
    if (isFolder(listed)) return listed;
    return isFolder(home) ? home : ".";
}

// /proc/self/exe is a Linux link; where it cannot be read the result is empty.
std::string programFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// The launcher links the installed pictures into the player's folder.
std::string shippedPicturesFolder() { return ""; }

LocalTime localTimeAt(std::int64_t seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&moment, &local);
    // tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void onStopRequest(void (*handler)(int)) {
    struct sigaction action;
    // Zeroed flags leave out SA_RESTART, so a signal can break off a waiting call with EINTR; the
    // retry loops in the calls above deal with that.
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The standard streams are the terminal's, a file's or a pipe's already.
void connectStandardStreams() {}

int quietStandardError() {
    // Text already buffered still goes to the real stream before the switch.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirected only when the old stream was saved, so that it can be brought back.
    if (saved >= 0 && nowhere >= 0) ::dup2(nowhere, 2);
    if (nowhere >= 0) ::close(nowhere);
    return saved;
}

void restoreStandardError(int saved) {
    // What the library left in the buffer goes to /dev/null before the old stream returns. A saved
    // value of -1 means nothing was redirected.
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
}

}  // namespace tiltblox::os
