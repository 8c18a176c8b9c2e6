// pcxwrite.cpp - the PCX encoder of the pictures.
#include "pcxwrite.h"

#include <array>
#include <cstdio>

#include "platform/platform.h"

namespace tiltblox::art {

namespace {

// Encodes a canvas as a 128-byte header followed by run-length coded rows. encodePcx walks the
// rows from the top, and for each one planeLine extracts one bit plane at a time, lowest bit
// first, for encodeLine to append. Header words go in low byte first through putWord, which needs
// the buffer to reach at + 1 already. writeBytes stores the finished bytes.
void putWord(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// One plane line of one row: bit `plane` of each pixel, leftmost pixel in the top bit.
std::array<uint8_t, pcxLineBytes> planeLine(const Canvas& canvas, int y, int plane) {
    std::array<uint8_t, pcxLineBytes> line{};
    for (int x = 0; x < canvasWidth; x++) {
        if ((pixelAt(canvas, x, y) >> plane) & 1) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return line;
}

void encodeLine(const std::array<uint8_t, pcxLineBytes>& line, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < line.size()) {
        size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < 63) run++;
        // The top two bits mark a count, leaving six for the length, hence the limit of 63. Three
        // 0xFF bytes become C3 FF; a lone 0xC5 needs the count too, as C1 C5, or it would be read
        // as one; a lone 0x12 stays as it is.
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

}  // namespace

std::vector<uint8_t> encodePcx(const Canvas& canvas) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version
    out[2] = 1;     // run-length encoding
    out[3] = 1;     // bits per pixel and plane
    putWord(out, 4, 0);
    putWord(out, 6, 0);
    putWord(out, 8, canvasWidth - 1);
    putWord(out, 10, canvasHeight - 1);
    putWord(out, 12, 96);  // dots per inch
    putWord(out, 14, 96);
    for (int i = 0; i < 16; i++) {
        out[16 + 3 * i] = static_cast<uint8_t>(egaPalette[i] >> 16);
        out[17 + 3 * i] = static_cast<uint8_t>(egaPalette[i] >> 8);
        out[18 + 3 * i] = static_cast<uint8_t>(egaPalette[i]);
    }
    out[65] = pcxPlanes;
    putWord(out, 66, pcxLineBytes);
    putWord(out, 68, 1);  // colour palette
    for (int y = 0; y < canvasHeight; y++) {
        for (int plane = 0; plane < pcxPlanes; plane++) encodeLine(planeLine(canvas, y, plane), out);
    }
    return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that the file is released even after a short write, and a failed
    // final flush also counts as failure.
    return std::fclose(file) == 0 && written;
}

}  // namespace tiltblox::art
