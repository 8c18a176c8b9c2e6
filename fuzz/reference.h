// reference.h - a plain, bit-at-a-time picture decoder that the fast loader is checked against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tiltblox::reliability {

// Decodes picture file bytes fed one at a time into a 640 x 350 page of colour indexes,
// with the picture's top-left pixel at (x, y), as the game's loader must: one bit of one
// plane per pixel, runs across line, plane and row ends, nothing drawn outside the page.
// After any number of bytes the page shows what a file cut there decodes to.
struct ReferenceDecoder {
    ReferenceDecoder(int left, int top, uint8_t* pagePixels) : x(left), row(top), page(pagePixels) {}
    void feed(uint8_t byte);

    int x;
    long row;
    uint8_t* page;
    size_t fed = 0;
    uint8_t header[128] = {};
    long lineBytes = 0;
    int plane = 0;
    long position = 0;
    int pendingRun = -1;  // a run marker's count, waiting for its data byte

  private:
    void put(uint8_t data);
};

// The whole file at once: 0, or -2 (and the page left alone) when the file does not
// start with the PCX marker.
int referenceDecode(const uint8_t* file, size_t size, int x, int y, uint8_t* page);

}  // namespace tiltblox::reliability
