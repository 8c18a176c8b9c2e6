// manualpage.cpp - writes the manual page at build time: the page as configured, with its
// options section and the entries of the window's keys made from the game's own tables.
//
//   tiltblox-manualpage PAGE.in PAGE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "desktop/options.h"

namespace {

const char* const optionsMark = ".\\\" the options: from the game's option table";
const char* const windowKeysMark = ".\\\" the window's keys: from the game's table of them";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tiltblox-manualpage PAGE.in PAGE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "tiltblox-manualpage: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream page;
    int marks = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == optionsMark) {
            page << tiltblox::desktop::manualOptions();
            ++marks;
        } else if (line == windowKeysMark) {
            page << tiltblox::desktop::manualWindowKeys();
            ++marks;
        } else {
            page << line << '\n';
        }
    }
    if (marks != 2) {
        std::fprintf(stderr, "tiltblox-manualpage: %s lacks the marks for the options and the window's keys\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << page.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "tiltblox-manualpage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
