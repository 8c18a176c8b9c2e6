// desktop.cpp - processes of the desktop game for its tests, and Xvfb displays to show them on.
#include "support/desktop.h"
#include "support/wholefile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tiltblox::test {

namespace fs = std::filesystem;

namespace {

// Monotonic time, so setting the system clock during a wait neither stretches nor cuts it. 12 s
// and 500000000 ns give 12.5.
double secondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The pointers lead into the strings of `texts`, which must outlive the result unchanged. The null
// at the end is how execve finds the end of each list.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

// Called once the process has been reaped. Both files are read before they are removed, and pid
// goes back to -1, so a later wait or stop returns an empty Finished and signals nobody.
Finished collect(Program& program, int status) {
    Finished finished;
    finished.status = status;
    finished.out = readWhole(program.outPath);
    finished.err = readWhole(program.errPath);
    fs::remove(program.outPath);
    fs::remove(program.errPath);
    program.pid = -1;
    return finished;
}

}  // namespace

std::string desktopGame() { return std::string(TILTBLOX_BINARY_DIR) + "/tiltblox"; }

Program startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& folder) {
    // With the process id this keeps names apart, both between runs here and between test
    // processes side by side: process 812 starts with tiltblox-run-812-1.out.
    static int serial = 0;
    Program program;
    const std::string stem =
        (fs::temp_directory_path() / ("tiltblox-run-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
            .string();
    program.outPath = stem + ".out";
    program.errPath = stem + ".err";
    // Both lists are built before the fork, so the child has nothing left to allocate.
    std::vector<char*> args = pointers(argv);
    std::vector<char*> env = pointers(environment);
    program.pid = fork();
    if (program.pid == 0) {
        const int out = ::open(program.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(program.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = ::open("/dev/null", O_RDONLY);
        // _exit skips the exit handlers and unflushed output copied from the test process. 126
        // (set-up failed) and 127 (execve failed) reach the caller as ordinary exit statuses.
        if (out < 0 || err < 0 || nothing < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(nothing, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    return program;
}

Finished waitForProgram(Program& program, double seconds) {
    if (program.pid <= 0) return Finished{};
    const double end = secondsNow() + seconds;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(program.pid, &status, WNOHANG);
        // An end by a signal has no exit status and is given as -1.
        if (done == program.pid) return collect(program, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (secondsNow() > end) break;
        usleep(5000);
    }
    // SIGKILL cannot be caught, so the blocking wait after it ends and reaps the child. What it
    // wrote until then is still returned.
    kill(program.pid, SIGKILL);
    waitpid(program.pid, &status, 0);
    return collect(program, -1);
}

Finished stopProgram(Program& program) {
    // The check matters: kill with pid -1 would signal every process this user may signal.
    if (program.pid > 0) kill(program.pid, SIGTERM);
    return waitForProgram(program, 10);
}

std::string outputSoFar(const Program& program) { return readWhole(program.outPath); }

VirtualDisplay::VirtualDisplay(int width, int height) {
    int channel[2];
    if (pipe(channel) != 0) {
        why = "no pipe";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(channel[1]);
    pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const int nothing = ::open("/dev/null", O_WRONLY);
        dup2(nothing, 1);
        dup2(nothing, 2);
        // A black root window, so that everything not black on the screen is the game's.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-br",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, an Xvfb that dies ends the read at once
    // instead of leaving poll to wait out its time.
    close(channel[1]);
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    // The ten seconds bound the wait for each byte, not for the whole number. Xvfb writes its
    // display number and a newline: "7\n" becomes ":7".
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(channel[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(channel[0]);
    if (number.empty()) {
        why = "Xvfb did not start (is it installed?)";
        return;
    }
    name = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

}  // namespace tiltblox::test
