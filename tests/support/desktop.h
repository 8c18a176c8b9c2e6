// desktop.h - the real desktop game as a player starts it: a process with its own folder and
// environment, and a virtual X display of its own to show its window on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tiltblox::test {

// The desktop game as built.
std::string desktopGame();

// A running program; its standard output and error go to files, read when it has ended.
struct Program {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};

struct Finished {
    int status = -1;  // exit status, or -1 when it did not end by itself in time or was killed
    std::string out;
    std::string err;
};

// Starts argv (argv[0] a path) in `folder` with exactly `environment`.
Program startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& folder);
// Waits for it to end, at most `seconds` (then it is killed and the status is -1).
Finished waitForProgram(Program& program, double seconds = 30);
// Asks it to end (SIGTERM), as closing the window would, and waits for it.
Finished stopProgram(Program& program);
// What it has written to standard output so far.
std::string outputSoFar(const Program& program);

// A virtual X display (Xvfb) of the given size, on a display number of its own choice.
struct VirtualDisplay {
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool ready() const { return !name.empty(); }
    std::string name;  // ":N"
    std::string why;   // when not ready
    pid_t pid = -1;
};

}  // namespace tiltblox::test
