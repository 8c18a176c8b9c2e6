// pages.cpp - the two display pages, the page selections and the PCX picture loader.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

const uint32_t egaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

std::array<std::array<uint8_t, pagePixelCount>, 2> pages{};
uint64_t generations[2] = {0, 0};
int shown = 0;
int selectedTextPage = 0;

// Any start value other than page 1's names page 0.
int pageFromStart(int32_t start) { return start == page1Start ? 1 : 0; }

int validPage(int page) { return page == 1 ? 1 : 0; }

constexpr size_t pcxHeaderSize = 128;
constexpr size_t readChunkSize = 16384;
// More picture data than this is never needed for a page; the rest counts as end of file.
constexpr size_t pictureDataLimit = 16u << 20;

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

}  // namespace

void resetPages() {
    for (auto& page : pages) page.fill(0);
    generations[0]++;
    generations[1]++;
    shown = 0;
    selectedTextPage = 0;
}

const uint8_t* pagePixels(int page) { return pages[validPage(page)].data(); }

uint8_t* pagePixelsForWriting(int page) {
    int p = validPage(page);
    generations[p]++;
    return pages[p].data();
}

int shownPage() { return shown; }
int textPage() { return selectedTextPage; }
uint64_t pageGeneration(int page) { return generations[validPage(page)]; }

void selectTextPage(int32_t start) { selectedTextPage = pageFromStart(start); }

void showPage(int32_t start) {
    shown = pageFromStart(start);
    backend::presentShownPage();
}

int loadPicture(const std::string& fileName, int x, int y) {
    std::string name = fileName.substr(0, 127);
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return -1;

    uint8_t header[pcxHeaderSize];
    std::memset(header, 0, sizeof header);
    size_t headerRead = std::fread(header, 1, pcxHeaderSize, file);
    if (headerRead == 0 && std::ferror(file)) {  // a folder, say: not readable as a file
        std::fclose(file);
        return -1;
    }
    if (headerRead < 1 || header[0] != 0x0A) {
        std::fclose(file);
        return -2;
    }
    // A short header is simply followed by no picture data.
    const int lineBytes = header[66] | (header[67] << 8);

    uint8_t* page = pagePixelsForWriting(selectedTextPage);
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
    auto pastPage = [&]() { return row >= screenHeight; };

    uint8_t chunk[readChunkSize];
    int pendingRun = -1;  // run count waiting for its data byte
    bool done = false;
    size_t dataRead = 0;
    while (!done && !pastPage() && dataRead < pictureDataLimit) {
        const size_t got = std::fread(chunk, 1, std::min(sizeof chunk, pictureDataLimit - dataRead), file);
        if (got == 0) break;  // end of file or read error
        dataRead += got;
        for (size_t i = 0; i < got; ++i) {
            uint8_t b = chunk[i];
            if (pendingRun >= 0) {
                int count = pendingRun;
                pendingRun = -1;
                for (int n = 0; n < count && !pastPage(); ++n) writeByte(b);
            } else if (b >= 0xC0) {
                pendingRun = b & 0x3F;
            } else {
                writeByte(b);
            }
            if (pastPage()) {
                done = true;
                break;
            }
        }
    }
    std::fclose(file);
    return 0;
}

}  // namespace tiltblox
