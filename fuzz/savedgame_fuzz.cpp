// savedgame_fuzz.cpp - libFuzzer entry: every input is a saved-game file for the load offer.
#include <cstdio>
#include <cstdlib>

#include "bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = tiltblox::reliability::savedGameInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "tiltblox fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
