// pngcheck.h - PNG files read back for the tests with Python's zlib: every chunk's checksum
// checked, the rows unfiltered (the writers use no filter), the palette kept.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/wholefile.h"

namespace tiltblox::testing {

struct DecodedPng {
    int width = 0;
    int height = 0;
    int colourType = 0;   // 3: palette indexes, one byte a pixel; 2: red, green, blue bytes
    std::string pixels;   // the rows one after another
    std::string palette;  // red, green, blue for each index (palette pictures)
};

inline bool decodePng(const std::string& png, DecodedPng& decoded) {
    const std::string script = png + ".py";
    std::ofstream(script, std::ios::binary)
        << "import struct, sys, zlib\n"
           "data = open(sys.argv[1], 'rb').read()\n"
           "assert data[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
           "pos, idat, plte, ihdr = 8, b'', b'', None\n"
           "while pos < len(data):\n"
           "    n, = struct.unpack('>I', data[pos:pos+4]); kind = data[pos+4:pos+8]\n"
           "    body = data[pos+8:pos+8+n]; crc, = struct.unpack('>I', data[pos+8+n:pos+12+n])\n"
           "    assert zlib.crc32(kind + body) == crc, kind\n"
           "    if kind == b'IHDR': ihdr = body\n"
           "    if kind == b'PLTE': plte = body\n"
           "    if kind == b'IDAT': idat += body\n"
           "    pos += 12 + n\n"
           "w, h, depth, colour = struct.unpack('>IIBB', ihdr[:10])\n"
           "assert depth == 8 and colour in (2, 3)\n"
           "stride = w * (3 if colour == 2 else 1) + 1\n"
           "raw = zlib.decompress(idat)\n"
           "assert len(raw) == stride * h\n"
           "assert all(raw[y*stride] == 0 for y in range(h))\n"
           "rows = b''.join(raw[y*stride+1:(y+1)*stride] for y in range(h))\n"
           "open(sys.argv[1] + '.pixels', 'wb').write(rows)\n"
           "open(sys.argv[1] + '.palette', 'wb').write(plte)\n"
           "print(w, h, colour)\n";
    const std::string command = "python3 '" + script + "' '" + png + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (pclose(pipe) != 0 || !read) return false;
    if (std::sscanf(line, "%d %d %d", &decoded.width, &decoded.height, &decoded.colourType) != 3) return false;
    decoded.pixels = tiltblox::test::readWhole(png + ".pixels");
    decoded.palette = tiltblox::test::readWhole(png + ".palette");
    return true;
}

}  // namespace tiltblox::testing
