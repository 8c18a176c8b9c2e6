// special_files.h - things other than a plain file put at a file's name (FIFOs, devices,
// sockets, folders, links of every sort, files nobody may read), and a child process that
// runs under a guard and as an ordinary user, for the tests of hostile folders.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace tiltblox::specialtest {

enum class Kind { fifo, device, socket, folder, linkToFifo, linkToDevice, linkToFolder, danglingLink, linkLoop, unreadable };

struct KindCase {
    const char* name;
    Kind kind;
};

inline const KindCase kinds[] = {
    {"Fifo", Kind::fifo},
    {"Device", Kind::device},
    {"Socket", Kind::socket},
    {"Folder", Kind::folder},
    {"LinkToFifo", Kind::linkToFifo},
    {"LinkToDevice", Kind::linkToDevice},
    {"LinkToFolder", Kind::linkToFolder},
    {"DanglingLink", Kind::danglingLink},
    {"LinkLoop", Kind::linkLoop},
    {"Unreadable", Kind::unreadable},
};

// How GoogleTest names a case in its reports.
inline void PrintTo(const KindCase& kindCase, std::ostream* out) { *out << kindCase.name; }

// Puts the thing at `name` in the current folder (anything there before is removed first);
// "" when done, else why it could not be made.
inline std::string makeSpecial(Kind kind, const std::string& name, const std::string& plainContent = "") {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::remove_all(name, ignored);
    const std::string other = name + ".elsewhere";
    fs::remove_all(other, ignored);
    auto fail = [](const char* what) { return std::string(what) + ": " + std::strerror(errno); };
    switch (kind) {
        case Kind::fifo:
            return ::mkfifo(name.c_str(), 0666) == 0 ? "" : fail("mkfifo");
        case Kind::device:  // the null device: reads end at once, writes vanish
            return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? "" : fail("mknod");
        case Kind::socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            const std::string why = bound ? "" : fail("bind");
            ::close(fd);
            return why;
        }
        case Kind::folder:
            return ::mkdir(name.c_str(), 0777) == 0 ? "" : fail("mkdir");
        case Kind::linkToFifo:
            if (::mkfifo(other.c_str(), 0666) != 0) return fail("mkfifo");
            return ::symlink(other.c_str(), name.c_str()) == 0 ? "" : fail("symlink");
        case Kind::linkToDevice:  // endless bytes
            return ::symlink("/dev/zero", name.c_str()) == 0 ? "" : fail("symlink");
        case Kind::linkToFolder:
            if (::mkdir(other.c_str(), 0777) != 0) return fail("mkdir");
            return ::symlink(other.c_str(), name.c_str()) == 0 ? "" : fail("symlink");
        case Kind::danglingLink:
            return ::symlink("no-such-folder/no-such-file", name.c_str()) == 0 ? "" : fail("symlink");
        case Kind::linkLoop:
            if (::symlink(name.c_str(), other.c_str()) != 0) return fail("symlink");
            return ::symlink(other.c_str(), name.c_str()) == 0 ? "" : fail("symlink");
        case Kind::unreadable: {
            FILE* file = std::fopen(name.c_str(), "wb");
            if (file == nullptr) return fail("fopen");
            std::fwrite(plainContent.data(), 1, plainContent.size(), file);
            std::fclose(file);
            return ::chmod(name.c_str(), 0) == 0 ? "" : fail("chmod");
        }
    }
    return "unknown kind";
}

// What lstat says is at the name: its type bits and, for a link, where it points.
inline std::string whatIsAt(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) return "nothing";
    std::string what = std::to_string(info.st_mode & S_IFMT) + " mode " + std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target - 1);
        if (length >= 0) what += " -> " + std::string(target, static_cast<size_t>(length));
    }
    return what;
}

// Runs `body` in a child process as the unprivileged user nobody when the test runs as root
// (so that permissions hold), with `folder` opened to that user. An alarm ends a child that
// hangs. Answers what went wrong: the text the body returned, or how the child ended.
inline std::string inGuardedChild(const std::string& folder, const std::function<std::string()>& body,
                                  unsigned seconds = 60) {
    if (::geteuid() == 0) ::chmod(folder.c_str(), 0777);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(seconds);
        std::string fault;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            fault = "cannot become the user nobody";
        } else {
            // Whatever the body throws stays in the child: it must never go on as the test.
            try {
                fault = body();
            } catch (const std::exception& error) {
                fault = std::string("an exception escaped: ") + error.what();
            } catch (...) {
                fault = "an exception escaped";
            }
        }
        [[maybe_unused]] const ssize_t sent = ::write(pipeFds[1], fault.data(), fault.size());
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string fault;
    char chunk[512];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) fault.append(chunk, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? "the game hung" : "the game died of signal " + std::to_string(WTERMSIG(status));
    }
    return fault;
}

}  // namespace tiltblox::specialtest
