// recording_fuzz.cpp - libFuzzer entry: every input is a recording, read and replayed through the game.
#include <cstdio>
#include <cstdlib>

#include "bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = tiltblox::reliability::recordingInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "tiltblox fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
