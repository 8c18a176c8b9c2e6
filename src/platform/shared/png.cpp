// png.cpp - writes pictures as PNG files (8-bit palette or 24-bit colour), without any library.
#include "platform/shared/png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"


namespace tiltblox {

namespace {

using Bytes = std::vector<uint8_t>;

// Builds PNG files in memory and puts them on disk under a temporary name first. palettePng and
// colourPng lay the rows out, each after a zero filter byte, and finishPng compresses them into
// one IDAT chunk and closes the file. The compression is a single deflate block: deflateFixed
// finds repeats, and putLiteral and putMatch send their codes through a BitWriter, which must be
// flushed before the checksum follows. The CRC table is shared by the whole file and filled on
// first use.
uint32_t crcTable[256];
bool crcReady = false;

// Passing an earlier result as `crc` continues that checksum, since the inversion at the end is
// undone by the one at the start.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    if (!crcReady) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            // Works from the low bit up, with the CRC-32 polynomial reversed to match. Entry 128
            // is shifted down to 1 in seven steps, and the eighth makes it 0xEDB88320.
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crcTable[n] = c;
        }
        crcReady = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const Bytes& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing at each byte keeps both sums below 65521, so each fits its 16 bits of the
        // result. A single byte 1 gives 0x00020002.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putBig32(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putChunk(Bytes& out, const char* type, const Bytes& body) {
    putBig32(out, static_cast<uint32_t>(body.size()));
    // Taken after the length, because the CRC covers type and body but not the length. It is an
    // index, since the inserts may move the vector's storage.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

// ---------------------------------------------------------------- deflate, fixed codes

struct BitWriter {
    Bytes& out;
    // Bits waiting for a full byte, the earliest lowest. At most 7 remain between calls, so the
    // longest field written here, 13 bits, fits easily.
    uint32_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n) {  // least significant bit first
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    void putReversed(uint32_t code, int n) {  // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        // Bit i moves to n - 1 - i: the 8-bit code 0x30 becomes 0x0C.
        for (int i = 0; i < n; i++) reversed |= ((code >> i) & 1) << (n - 1 - i);
        put(reversed, n);
    }
    void flush() {
        // The unused high bits of the last byte go out as zeros.
        if (count > 0) out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
    }
};

// Deflate's fixed code: symbols below 256 are bytes, 256 ends the block and those above stand for
// match lengths. Byte 65 gets 0x71 in 8 bits, and 256 is seven zero bits.
void putLiteral(BitWriter& w, int symbol) {
    if (symbol < 144) w.putReversed(0x30 + symbol, 8);
    else if (symbol < 256) w.putReversed(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.putReversed(symbol - 256, 7);
    else w.putReversed(0xC0 + symbol - 280, 8);
}

// Entry l belongs to symbol 257 + l: the shortest length it covers, with the extra bits below
// telling how far above that the length is. 258 has a symbol of its own.
constexpr int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int distanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                  33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                  1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr int distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768; anything smaller would run the searches
// below index 0. Length 20 at distance 100 gives symbol 269 with 1 in 2 extra bits, then distance
// code 13 with 3 in 5 extra bits.
void putMatch(BitWriter& w, int length, int distance) {
    int l = 28;
    while (lengthBase[l] > length) l--;
    putLiteral(w, 257 + l);
    w.put(static_cast<uint32_t>(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distanceBase[d] > distance) d--;
    // The distance code is a Huffman code and goes in reversed, while the extra bits are plain
    // numbers and do not.
    w.putReversed(static_cast<uint32_t>(d), 5);
    w.put(static_cast<uint32_t>(distance - distanceBase[d]), distanceExtra[d]);
}

// One fixed-code block with greedy matches from a hash of the last position of each
// three-byte prefix: small and deterministic, good on flat screens.
void deflateFixed(const Bytes& data, Bytes& out) {
    constexpr int window = 32768;
    constexpr int hashSize = 1 << 15;
    std::vector<int> head(hashSize, -1);
    // Links each position to the one before it with the same hash; -1 ends the chain.
    std::vector<int> previous(data.size(), -1);
    BitWriter w{out};
    w.put(1, 1);  // final block
    w.put(1, 2);  // fixed codes
    size_t n = data.size();
    auto hashAt = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (hashSize - 1);
    };
    auto insert = [&](size_t i) {
        // The last two positions have no three bytes to hash, and reading on would leave the data.
        if (i + 2 >= n) return;
        int h = hashAt(i);
        previous[i] = head[h];
        head[h] = static_cast<int>(i);
    };
    size_t i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n) {
            int candidate = head[hashAt(i)];
            // Long runs of one colour make long chains, so the search gives up after 32
            // candidates.
            for (int tries = 0; candidate >= 0 && tries < 32; tries++) {
                int distance = static_cast<int>(i) - candidate;
                // Candidates only get older along the chain, so none after this one can be in
                // reach.
                if (distance > window) break;
                int length = 0;
                size_t limit = std::min<size_t>(258, n - i);
                // The comparison may run past position i, as deflate lets a match overlap its own
                // output: six equal bytes become one literal and a match of length 5 at distance
                // 1. Comparing real bytes also weeds out hash collisions.
                while (static_cast<size_t>(length) < limit &&
                       data[static_cast<size_t>(candidate) + length] == data[i + length])
                    length++;
                // Only a longer match replaces the best one, so among equals the nearest stays.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == 258) break;
                }
                candidate = previous[static_cast<size_t>(candidate)];
            }
        }
        if (bestLength >= 3) {
            putMatch(w, bestLength, bestDistance);
            // Positions inside the match are entered too, so that later matches can start there.
            for (int k = 0; k < bestLength; k++) insert(i + k);
            i += bestLength;
        } else {
            putLiteral(w, data[i]);
            insert(i);
            i++;
        }
    }
    // The end-of-block symbol is needed even when there is no data.
    putLiteral(w, 256);
    w.flush();
}

Bytes zlibStream(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    deflateFixed(data, out);
    // The checksum is of the uncompressed data.
    putBig32(out, adler32(data));
    return out;
}

Bytes pngStart(int width, int height, uint8_t colourType) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    return png;
}

void finishPng(Bytes& png, const Bytes& raw) {
    putChunk(png, "IDAT", zlibStream(raw));
    putChunk(png, "IEND", Bytes{});
}

// The picture goes into a new file of its own beside `path` and is moved over the name once
// whole: a link at the name is replaced, never written through, and only a regular file (or
// nothing) is replaced, never a device or a FIFO; a picture that cannot be written leaves the
// name as it was.
bool writePng(const Bytes& png, const std::string& path) {
    const os::Kind there = os::kindOf(path);
    if (there != os::Kind::nothing && there != os::Kind::regularFile) return false;
    std::string part;
    os::FileHandle file = os::noFile;
    for (int n = 0; n < 100 && file == os::noFile; ++n) {
        bool taken = false;
        part = path + ".part" + std::to_string(n);
        file = os::createExclusive(part, taken);
        // Only a name already in use is worth another number; any other failure ends the attempt.
        if (file == os::noFile && !taken) return false;
    }
    if (file == os::noFile) return false;
    bool ok = os::writeAll(file, reinterpret_cast<const char*>(png.data()), png.size());
    ok = ok && os::replaceFile(part, path);
    // The close stands first so that the handle is given back even when writing has failed.
    ok = os::closeFile(file) && ok;
    if (!ok) os::removeFile(part);
    return ok;
}

}  // namespace

std::vector<uint8_t> palettePng(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours,
                                int transparentIndex) {
    if (pixels == nullptr || width <= 0 || height <= 0 || colours < 1 || colours > 256) return {};
    Bytes png = pngStart(width, height, 3);  // palette

    Bytes rgb;
    for (int c = 0; c < colours; c++) {
        rgb.push_back(static_cast<uint8_t>(palette[c] >> 16));
        rgb.push_back(static_cast<uint8_t>(palette[c] >> 8));
        rgb.push_back(static_cast<uint8_t>(palette[c]));
    }
    putChunk(png, "PLTE", rgb);
    if (transparentIndex >= 0 && transparentIndex < colours) {
        // Entries beyond the end of this list count as opaque, so it stops at the transparent
        // index: index 2 gives 255, 255, 0.
        Bytes alpha(static_cast<size_t>(transparentIndex) + 1, 255);
        alpha.back() = 0;
        putChunk(png, "tRNS", alpha);
    }

    Bytes raw;
    raw.reserve(static_cast<size_t>(width + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // no filter
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        // An index outside the palette is not allowed in a PNG and becomes 0: with 16 colours, 200
        // is written as 0.
        for (int x = 0; x < width; x++) raw.push_back(row[x] < colours ? row[x] : 0);
    }
    finishPng(png, raw);
    return png;
}

std::vector<uint8_t> colourPng(const uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0) return {};
    Bytes png = pngStart(width, height, 2);  // red, green, blue
    Bytes raw;
    raw.reserve(static_cast<size_t>(width * 3 + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // no filter
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; x++) {
            // The top byte is dropped: 0xFF102030 is written as 0x10, 0x20, 0x30.
            raw.push_back(static_cast<uint8_t>(row[x] >> 16));
            raw.push_back(static_cast<uint8_t>(row[x] >> 8));
            raw.push_back(static_cast<uint8_t>(row[x]));
        }
    }
    finishPng(png, raw);
    return png;
}

bool writePalettePng(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours,
                     int transparentIndex, const std::string& path) {
    const Bytes png = palettePng(pixels, width, height, palette, colours, transparentIndex);
    // A refused picture comes back empty and the test stops there, so nothing on disk is touched.
    return !png.empty() && writePng(png, path);
}

bool writeColourPng(const uint32_t* pixels, int width, int height, const std::string& path) {
    const Bytes png = colourPng(pixels, width, height);
    return !png.empty() && writePng(png, path);
}

}  // namespace tiltblox
