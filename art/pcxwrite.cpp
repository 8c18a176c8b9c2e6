// pcxwrite.cpp - the PCX encoder of the pictures and a small PNG writer for the previews.
#include "pcxwrite.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tiltblox::art {

namespace {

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
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBig32(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, crc32(typed.data(), typed.size()));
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
        out[16 + 3 * i] = static_cast<uint8_t>(palette[i] >> 16);
        out[17 + 3 * i] = static_cast<uint8_t>(palette[i] >> 8);
        out[18 + 3 * i] = static_cast<uint8_t>(palette[i]);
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
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> encodePng(const Canvas& canvas) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putBig32(header, canvasWidth);
    putBig32(header, canvasHeight);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indexed
    pngChunk(out, "IHDR", header);
    std::vector<uint8_t> colours;
    for (uint32_t rgb : palette) {
        colours.push_back(static_cast<uint8_t>(rgb >> 16));
        colours.push_back(static_cast<uint8_t>(rgb >> 8));
        colours.push_back(static_cast<uint8_t>(rgb));
    }
    pngChunk(out, "PLTE", colours);

    // The image data as stored (uncompressed) deflate blocks, one filter byte per row.
    std::vector<uint8_t> raw;
    for (int y = 0; y < canvasHeight; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), canvas.pixels.begin() + y * canvasWidth,
                   canvas.pixels.begin() + (y + 1) * canvasWidth);
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + size == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(size));
        zlib.push_back(static_cast<uint8_t>(size >> 8));
        zlib.push_back(static_cast<uint8_t>(~size));
        zlib.push_back(static_cast<uint8_t>(~size >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + size));
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, (b << 16) | a);
    pngChunk(out, "IDAT", zlib);
    pngChunk(out, "IEND", {});
    return out;
}

}  // namespace tiltblox::art
