// reference.cpp - the bit-at-a-time picture decoder the loader is compared with.
#include "reference.h"

#include "platform/platform.h"

namespace tiltblox::reliability {

// The checker runs beside the loader on every fuzz input; it is plain enough to need no
// sanitizer of its own, and running it unsanitized keeps the fuzzer fast.
#if defined(__clang__)
#define PLAIN_CHECKER __attribute__((no_sanitize("address", "undefined")))
#else
#define PLAIN_CHECKER
#endif

PLAIN_CHECKER void ReferenceDecoder::put(uint8_t data) {
    if (row >= 0 && row < screenHeight) {
        uint8_t* line = page + row * screenWidth;
        const uint8_t mask = static_cast<uint8_t>(1u << plane);
        for (int bit = 0; bit < 8; ++bit) {
            const long px = x + 8 * position + bit;
            if (px < 0 || px >= screenWidth) continue;
            if (data & (0x80u >> bit)) line[px] = static_cast<uint8_t>(line[px] | mask);
            else line[px] = static_cast<uint8_t>(line[px] & ~mask);
        }
    }
    ++position;
    if (position >= lineBytes) {
        position = 0;
        ++plane;
        if (plane == 4) {
            plane = 0;
            ++row;
        }
    }
}

PLAIN_CHECKER void ReferenceDecoder::feed(uint8_t byte) {
    if (fed < 128) {
        header[fed++] = byte;
        if (fed == 128) lineBytes = header[66] | (header[67] << 8);
        return;
    }
    ++fed;
    if (header[0] != 0x0A || row >= screenHeight) return;
    if (pendingRun >= 0) {
        const int count = pendingRun;
        pendingRun = -1;
        for (int n = 0; n < count && row < screenHeight; ++n) put(byte);
    } else if (byte >= 0xC0) {
        pendingRun = byte & 0x3F;
    } else {
        put(byte);
    }
}

int referenceDecode(const uint8_t* file, size_t size, int x, int y, uint8_t* page) {
    if (size < 1 || file[0] != 0x0A) return -2;
    ReferenceDecoder decoder(x, y, page);
    for (size_t i = 0; i < size; ++i) decoder.feed(file[i]);
    return 0;
}

}  // namespace tiltblox::reliability
