// picture.cpp - the PCX picture format: decoding from bytes, loading a picture file, and
// whether a file is a picture the game can use.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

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

// Sets the bits of the planes in `planeMask` of the eight pixels from `left` on in one page
// row to the bits of their plane bytes; the other bits stay as they were.
void putPixels(uint8_t* line, long long left, const uint8_t planeBytes[4], unsigned planeMask) {
    if (left >= 0 && left + 8 <= screenWidth) {
        uint64_t pixels = 0;
        if (planeMask == 0xF) {
            // A whole row's four planes: the eight pixels in one go.
            for (int plane = 0; plane < 4; ++plane) pixels |= spreadBits[planeBytes[plane]] << plane;
        } else {
            std::memcpy(&pixels, line + left, 8);
            for (int plane = 0; plane < 4; ++plane) {
                if (planeMask & (1u << plane)) {
                    pixels = (pixels & ~(spreadBits[0xFF] << plane)) | (spreadBits[planeBytes[plane]] << plane);
                }
            }
        }
        std::memcpy(line + left, &pixels, 8);
        return;
    }
    for (int bit = 0; bit < 8; ++bit) {
        const long long px = left + bit;
        if (px < 0 || px >= screenWidth) continue;
        for (int plane = 0; plane < 4; ++plane) {
            if (!(planeMask & (1u << plane))) continue;
            const uint8_t mask = static_cast<uint8_t>(1u << plane);
            if (planeBytes[plane] & (0x80u >> bit))
                line[px] = static_cast<uint8_t>(line[px] | mask);
            else
                line[px] = static_cast<uint8_t>(line[px] & ~mask);
        }
    }
}

}  // namespace

// The data of one row (its four plane lines) is gathered first and goes to the page when the
// row is complete, or, at the end of the data, as far as it was written. Every data byte has
// its own pixels and plane, so the page ends up as if each byte had gone there at once.
int decodePicture(const uint8_t* bytes, size_t size, int x, int y) {
    if (size < 1 || bytes[0] != pcxManufacturer) return -2;
    // A short header is simply followed by no picture data.
    const int lineBytes = headerByte(bytes, size, lineBytesOffset) | (headerByte(bytes, size, lineBytesOffset + 1) << 8);
    const int lineLength = std::max(lineBytes, 1);  // a line of no bytes moves on like a line of one

    uint8_t* page = pagePixelsForWriting(textPage());
    std::vector<uint8_t> rowData(static_cast<size_t>(4) * lineLength);
    int row = y;
    int plane = 0;
    int position = 0;

    // Puts the written part of the row onto the page: planes below `planes` whole, plane
    // `planes` up to `positions`.
    auto flushRow = [&](int planes, int positions) {
        if (row < 0) return;
        uint8_t* line = page + row * screenWidth;
        const uint8_t* plane0 = rowData.data();
        for (int i = 0; i < lineLength; ++i) {
            const long long left = x + 8LL * i;
            if (left >= screenWidth) break;
            if (left + 8 <= 0) continue;
            if (planes == 4 && left >= 0 && left + 8 <= screenWidth) {
                // The common case: eight pixels of a whole row, all on the page.
                const uint64_t pixels = spreadBits[plane0[i]] | spreadBits[plane0[lineLength + i]] << 1 |
                                        spreadBits[plane0[2 * lineLength + i]] << 2 |
                                        spreadBits[plane0[3 * lineLength + i]] << 3;
                std::memcpy(line + left, &pixels, 8);
                continue;
            }
            unsigned planeMask = (1u << planes) - 1;
            if (planes < 4 && i < positions) planeMask |= 1u << planes;
            if (planeMask == 0) break;
            const uint8_t planeBytes[4] = {rowData[i], rowData[lineLength + i], rowData[2 * lineLength + i],
                                           rowData[3 * lineLength + i]};
            putPixels(line, left, planeBytes, planeMask);
        }
    };

    // Writes `count` copies of a data byte from the current position on; a run may go on
    // across the end of a plane line, into the next plane or the next row.
    auto writeRun = [&](uint8_t data, int count) {
        while (count > 0 && row < screenHeight) {
            const int k = std::min(count, lineLength - position);
            uint8_t* at = &rowData[static_cast<size_t>(plane) * lineLength + position];
            if (k == 1) *at = data;
            else std::memset(at, data, static_cast<size_t>(k));
            count -= k;
            position += k;
            if (position < lineLength) continue;
            position = 0;
            if (++plane < 4) continue;
            flushRow(4, 0);
            plane = 0;
            ++row;
        }
    };

    // Positions that cannot reach the page any more end the decoding early: nothing
    // more could be drawn.
    const size_t end = size <= pcxHeaderSize ? pcxHeaderSize : std::min(size, pictureFileLimit);
    int pendingRun = -1;  // run count waiting for its data byte
    for (size_t i = pcxHeaderSize; i < end && row < screenHeight; ++i) {
        const uint8_t b = bytes[i];
        if (pendingRun >= 0) {
            writeRun(b, pendingRun);
            pendingRun = -1;
        } else if (b >= 0xC0) {
            pendingRun = b & 0x3F;
        } else {
            writeRun(b, 1);
        }
    }
    if (row < screenHeight && (plane > 0 || position > 0)) flushRow(plane, position);
    return 0;
}

int loadPicture(const std::string& fileName, int x, int y) {
    std::string bytes;
    const FileState state = readFileStart(fileName.substr(0, fileNameLimit), bytes, pictureFileLimit);
    // A read error part way through ends the picture there, like the end of the file.
    if (state == FileState::missing || (state == FileState::unusable && bytes.empty())) return -1;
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
