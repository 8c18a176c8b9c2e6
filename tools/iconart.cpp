// iconart.cpp - draws the desktop icon (a tilted T of coloured blocks on a blue tile) in the
// EGA palette at every size the desktop asks for, and writes each as an indexed PNG.
//
// usage: tiltblox-iconart OUTDIR SIZE...   writes OUTDIR/tiltblox-SIZE.png for each SIZE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tiltblox::iconart {

// The EGA default palette as 0xRRGGBB, and one more entry that is fully transparent.
constexpr uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr int transparent = 16;
constexpr int paletteEntries = 17;

// ---------------------------------------------------------------- the drawing

// One block of the T: its place in the T (column and row, the bar at row 0) and its colour.
struct Block {
    int column, row;
    int colour;
};

// The bar of three blocks and the stem of two, in the game's block colours.
constexpr Block blocks[5] = {
    {-1, 0, 4}, {0, 0, 14}, {1, 0, 9},  // bar: red, yellow, light blue
    {0, 1, 2},  {0, 2, 13},              // stem: green, magenta
};
constexpr double blockPitch = 0.23;  // tile units from one block to the next
constexpr double tiltDegrees = 12.0;
constexpr double pi = 3.14159265358979323846;

// Everything in pixels of the icon being drawn.
struct Look {
    double centreX[5], centreY[5];  // block centres
    double half;                    // half the side of a block, its outline included
    double angle;                   // turn of each block about its centre, radians
    double outline;                 // width of the black lines
    double highlight;               // width of the white top-left edge of a block; 0 for none
    double shadow;                  // offset of the black shadow under the T
    double margin, radius;          // of the rounded tile
};

// Large icons turn the whole T; small ones keep the blocks square to the pixels and only step
// them along the tilt, which reads far better at a few pixels a block.
Look lookFor(int size) {
    Look look;
    double angle = tiltDegrees * pi / 180.0;
    double c = std::cos(angle), s = std::sin(angle);
    bool small = size < 64;
    double pitch = small ? std::round(blockPitch * size) : blockPitch * size;
    look.outline = small ? 1.0 : std::max(1.0, 0.022 * size);
    look.half = (pitch + (small ? look.outline : 0.0)) / 2;
    look.angle = small ? 0.0 : angle;
    double middleX = size / 2.0, middleY = size / 2.0;
    for (int i = 0; i < 5; i++) {
        // the T's middle block sits at the tile centre; the T turns about it
        double dx = blocks[i].column * pitch, dy = (blocks[i].row - 1) * pitch;
        double x = middleX + c * dx - s * dy, y = middleY + s * dx + c * dy;
        if (small) {  // whole pixels for the block's top-left corner
            x = std::round(x - look.half) + look.half;
            y = std::round(y - look.half) + look.half;
        }
        look.centreX[i] = x;
        look.centreY[i] = y;
    }
    look.highlight = size >= 32 ? std::max(1.0, 0.03 * size) : 0.0;
    look.shadow = std::max(1.0, 0.035 * size);
    look.margin = size < 32 ? 0.0 : 0.03 * size;
    look.radius = 0.17 * size;
    return look;
}

// Where a point lies in block i's own square: u, v from -half to half inside.
void toBlock(const Look& look, int i, double x, double y, double& u, double& v) {
    double c = std::cos(look.angle), s = std::sin(look.angle);
    double dx = x - look.centreX[i], dy = y - look.centreY[i];
    u = c * dx + s * dy;
    v = -s * dx + c * dy;
}

int blockColourAt(double x, double y, const Look& look) {
    for (int i = 0; i < 5; i++) {
        double u, v;
        toBlock(look, i, x, y, u, v);
        double h = look.half;
        if (std::fabs(u) > h || std::fabs(v) > h) continue;
        if (std::fabs(u) > h - look.outline || std::fabs(v) > h - look.outline) return 0;
        double inner = -h + look.outline + look.highlight;
        if (look.highlight > 0 && (u < inner || v < inner)) return 15;
        return blocks[i].colour;
    }
    return -1;
}

bool insideBlocks(double x, double y, const Look& look) {
    for (int i = 0; i < 5; i++) {
        double u, v;
        toBlock(look, i, x, y, u, v);
        if (std::fabs(u) <= look.half && std::fabs(v) <= look.half) return true;
    }
    return false;
}

// Distance from the edge of the rounded tile, positive inside.
double tileDepth(double x, double y, int size, const Look& look) {
    double lo = look.margin + look.radius, hi = size - look.margin - look.radius;
    double cx = std::min(std::max(x, lo), hi), cy = std::min(std::max(y, lo), hi);
    return look.radius - std::hypot(x - cx, y - cy);
}

int colourAt(double x, double y, int size, const Look& look) {
    int colour = blockColourAt(x, y, look);
    if (colour >= 0) return colour;
    double depth = tileDepth(x, y, size, look);
    if (depth < 0) return transparent;
    if (insideBlocks(x - look.shadow, y - look.shadow, look)) return 0;
    if (depth < look.outline) return 0;
    return 1;
}

// Each pixel takes the colour most of its samples see: hard edges, palette colours only.
std::vector<uint8_t> drawIcon(int size) {
    constexpr int samples = 5;
    Look look = lookFor(size);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
    for (int py = 0; py < size; py++) {
        for (int px = 0; px < size; px++) {
            int votes[paletteEntries] = {};
            for (int sy = 0; sy < samples; sy++) {
                for (int sx = 0; sx < samples; sx++) {
                    double x = px + (sx + 0.5) / samples;
                    double y = py + (sy + 0.5) / samples;
                    votes[colourAt(x, y, size, look)]++;
                }
            }
            int best = transparent;
            for (int c = 0; c < paletteEntries; c++) {
                if (votes[c] > votes[best]) best = c;
            }
            pixels[static_cast<size_t>(py) * size + px] = static_cast<uint8_t>(best);
        }
    }
    return pixels;
}

// ---------------------------------------------------------------- the PNG file

uint32_t crcTable[256];

void makeCrcTable() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
}

uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBig32(out, crc32(body));
}

// Deflate with the fixed code: literals, and copies from one byte back or one row back,
// which is all a picture of flat colours needs.
struct BitWriter {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n) {  // least significant bit first
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    void putReversed(uint32_t code, int n) {  // Huffman codes go most significant bit first
        uint32_t r = 0;
        for (int i = 0; i < n; i++) r |= ((code >> i) & 1) << (n - 1 - i);
        put(r, n);
    }
    void flush() {
        if (count > 0) out.push_back(static_cast<char>(bits & 0xFF));
        bits = 0;
        count = 0;
    }
};

void putFixedSymbol(BitWriter& w, int symbol) {
    if (symbol < 144) w.putReversed(0x30 + symbol, 8);
    else if (symbol < 256) w.putReversed(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.putReversed(symbol - 256, 7);
    else w.putReversed(0xC0 + symbol - 280, 8);
}

constexpr int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int distanceBase[30] = {1,   2,   3,   4,   5,    7,    9,    13,   17,   25,
                                  33,  49,  65,  97,  129,  193,  257,  385,  513,  769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void putCopy(BitWriter& w, int length, int distance) {
    int li = 28;
    while (lengthBase[li] > length) li--;
    putFixedSymbol(w, 257 + li);
    w.put(static_cast<uint32_t>(length - lengthBase[li]), lengthExtra[li]);
    int di = 29;
    while (distanceBase[di] > distance) di--;
    w.putReversed(static_cast<uint32_t>(di), 5);
    w.put(static_cast<uint32_t>(distance - distanceBase[di]), distanceExtra[di]);
}

uint32_t adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string zlibCompress(const std::string& raw, int rowBytes) {
    BitWriter w;
    w.put(0x78, 8);
    w.put(0x01, 8);
    w.put(1, 1);  // the last block
    w.put(1, 2);  // fixed code
    size_t n = raw.size();
    size_t i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        for (int distance : {1, rowBytes}) {
            if (distance <= 0 || static_cast<size_t>(distance) > i || distance > 32768) continue;
            int length = 0;
            while (length < 258 && i + length < n && raw[i + length] == raw[i + length - distance]) length++;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        if (bestLength >= 3) {
            putCopy(w, bestLength, bestDistance);
            i += bestLength;
        } else {
            putFixedSymbol(w, static_cast<unsigned char>(raw[i]));
            i++;
        }
    }
    putFixedSymbol(w, 256);
    w.flush();
    putBig32(w.out, adler32(raw));
    return w.out;
}

bool writePng(const std::vector<uint8_t>& pixels, int size, const std::string& path) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, static_cast<uint32_t>(size));
    putBig32(header, static_cast<uint32_t>(size));
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit palette indexes
    putChunk(png, "IHDR", header);
    std::string colours, alpha;
    for (int c = 0; c < paletteEntries; c++) {
        uint32_t rgb = c < 16 ? palette[c] : 0;
        colours.push_back(static_cast<char>(rgb >> 16));
        colours.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        colours.push_back(static_cast<char>(rgb & 0xFF));
        alpha.push_back(static_cast<char>(c == transparent ? 0 : 255));
    }
    putChunk(png, "PLTE", colours);
    putChunk(png, "tRNS", alpha);
    std::string raw;
    raw.reserve(static_cast<size_t>(size) * (size + 1));
    for (int y = 0; y < size; y++) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(y) * size]), size);
    }
    putChunk(png, "IDAT", zlibCompress(raw, size + 1));
    putChunk(png, "IEND", "");

    std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace tiltblox::iconart

int main(int argc, char** argv) {
    using namespace tiltblox::iconart;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiltblox-iconart OUTDIR SIZE...\n");
        return 2;
    }
    makeCrcTable();
    std::string folder = argv[1];
    for (int a = 2; a < argc; a++) {
        char* end = nullptr;
        long size = std::strtol(argv[a], &end, 10);
        if (*argv[a] == '\0' || *end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "tiltblox-iconart: bad size '%s'\n", argv[a]);
            return 2;
        }
        int n = static_cast<int>(size);
        std::string path = folder + "/tiltblox-" + std::to_string(n) + ".png";
        if (!writePng(drawIcon(n), n, path)) {
            std::fprintf(stderr, "tiltblox-iconart: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
