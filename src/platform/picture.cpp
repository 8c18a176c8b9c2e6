// picture.cpp - the PCX picture format: decoding from bytes, loading a picture file, and
// whether a file is a picture the game can use.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/platform.h"

namespace tiltblox {

namespace {

constexpr size_t pcxHeaderSize = 128;
constexpr uint8_t pcxManufacturer = 0x0A;
constexpr size_t planesOffset = 65;
constexpr size_t lineBytesOffset = 66;
// More picture data than this is never needed for a page; the rest counts as end of file.
constexpr size_t pictureDataLimit = 16u << 20;
constexpr size_t pictureFileLimit = pcxHeaderSize + pictureDataLimit;
constexpr size_t fileNameLimit = 127;

// The eight bits of a byte spread over eight pixel bytes in memory order (leftmost
// pixel first), each pixel byte 0 or 1.
struct SpreadTable {
    uint64_t entries[256];
    constexpr SpreadTable() : entries{} {
        for (int value = 0; value < 256; ++value) {
            uint8_t pixels[8] = {};
            for (int bit = 0; bit < 8; ++bit) pixels[bit] = (value >> (7 - bit)) & 1;
            uint64_t word = 0;
            for (int i = 0; i < 8; ++i) word |= static_cast<uint64_t>(pixels[i]) << (8 * (littleEndian ? i : 7 - i));
            entries[value] = word;
        }
    }
    static constexpr bool littleEndian = std::endian::native == std::endian::little;
    constexpr uint64_t operator[](int i) const { return entries[i]; }
};
constexpr SpreadTable spreadBits{};

// A header byte; a header cut short reads as zeros there.
uint8_t headerByte(const uint8_t* bytes, size_t size, size_t offset) { return offset < size ? bytes[offset] : 0; }

}  // namespace

int decodePicture(const uint8_t* bytes, size_t size, int x, int y) {
    if (size < 1 || bytes[0] != pcxManufacturer) return -2;
    // A short header is simply followed by no picture data.
    const int lineBytes = headerByte(bytes, size, lineBytesOffset) | (headerByte(bytes, size, lineBytesOffset + 1) << 8);

    uint8_t* page = pagePixelsForWriting(textPage());
    int row = y;
    int plane = 0;
    int position = 0;

    // Puts one data byte at the current position and moves the position on.
    auto writeByte = [&](uint8_t data) {
        const long long left = x + 8LL * position;
        if (row >= 0 && row < screenHeight && left < screenWidth && left + 8 > 0) {
            uint8_t* line = page + row * screenWidth;
            if (left >= 0 && left + 8 <= screenWidth) {
                // All eight pixels on the page: one bit of each, in one go.
                uint64_t pixels;
                std::memcpy(&pixels, line + left, 8);
                pixels = (pixels & ~(spreadBits[0xFF] << plane)) | (spreadBits[data] << plane);
                std::memcpy(line + left, &pixels, 8);
            } else {
                const uint8_t mask = static_cast<uint8_t>(1u << plane);
                for (int bit = 0; bit < 8; ++bit) {
                    const long long px = left + bit;
                    if (px < 0 || px >= screenWidth) continue;
                    if (data & (0x80u >> bit))
                        line[px] = static_cast<uint8_t>(line[px] | mask);
                    else
                        line[px] = static_cast<uint8_t>(line[px] & ~mask);
                }
            }
        }
        if (++position >= lineBytes) {
            position = 0;
            if (++plane > 3) {
                plane = 0;
                ++row;
            }
        }
    };

    // Positions that cannot reach the page any more end the decoding early: nothing
    // more could be drawn.
    const size_t end = size <= pcxHeaderSize ? pcxHeaderSize : std::min(size, pictureFileLimit);
    int pendingRun = -1;  // run count waiting for its data byte
    for (size_t i = pcxHeaderSize; i < end && row < screenHeight; ++i) {
        const uint8_t b = bytes[i];
        if (pendingRun >= 0) {
            const int count = pendingRun;
            pendingRun = -1;
            for (int n = 0; n < count && row < screenHeight; ++n) writeByte(b);
        } else if (b >= 0xC0) {
            pendingRun = b & 0x3F;
        } else {
            writeByte(b);
        }
    }
    return 0;
}

int loadPicture(const std::string& fileName, int x, int y) {
    std::string bytes;
    if (readFileStart(fileName.substr(0, fileNameLimit), bytes, pictureFileLimit) != FileState::readable) return -1;
    return decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), x, y);
}

bool pictureUsable(const std::string& fileName) {
    std::string bytes;
    if (readFileStart(fileName, bytes, pcxHeaderSize) != FileState::readable || bytes.size() < pcxHeaderSize) {
        return false;
    }
    const auto byte = [&](size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
    return byte(0) == pcxManufacturer && byte(planesOffset) == 4 && byte(lineBytesOffset) == 80 &&
           byte(lineBytesOffset + 1) == 0;
}

}  // namespace tiltblox
