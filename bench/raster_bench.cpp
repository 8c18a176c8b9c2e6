// raster_bench.cpp - speed of the flood fill, the picture decoder and text drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

void floodFillBinCell(benchmark::State& state) {
    resetPages();
    fillBox(0, 0, 639, 349, 1);
    drawBox(200, 100, 238, 120, 7);  // a 37 x 19 interior closed by light grey
    fillBox(201, 101, 237, 119, 15);
    // The cell starts in 15 and the colours alternate, so each pass has all 37 x 19 = 703 pixels
    // to change.
    int colour = 4;
    for (auto _ : state) {
        floodFill(215, 110, colour, 7);
        colour = colour == 4 ? 15 : 4;
    }
    // Looks at a corner far from the seed point; either colour is right, since the number of
    // passes may be odd or even.
    if (readPixel(201, 101) != 15 && readPixel(201, 101) != 4) state.SkipWithError("cell not filled");
}
BENCHMARK(floodFillBinCell);

void floodFillWholePage(benchmark::State& state) {
    resetPages();
    // No grey border is drawn here, so only the page edges stop the fill. Neither colour may be 7,
    // the border colour, or the next pass would start on a border.
    int colour = 2;
    for (auto _ : state) {
        floodFill(320, 175, colour, 7);
        colour = colour == 2 ? 3 : 2;
    }
}
BENCHMARK(floodFillWholePage)->Unit(benchmark::kMicrosecond);

// A 640 x 350 four-plane picture: the game picture when it has been drawn, else a busy
// synthetic page encoded the way paint programs do.
std::string pictureFile() {
    const std::string built = std::string(TILTBLOX_PICTURE_DIR) + "/TILTBLOX.OV0";
    if (std::filesystem::exists(built)) return built;
    // Of the 128 header bytes only the PCX marker, the plane count and the low byte of the line
    // length (80 bytes, 640 pixels) are set.
    std::vector<uint8_t> file(128, 0);
    file[0] = 0x0A;
    file[65] = 4;
    file[66] = 80;
    for (int y = 0; y < screenHeight; ++y)
        for (int plane = 0; plane < 4; ++plane) {
            std::vector<uint8_t> line;
            for (int i = 0; i < 80; ++i) {
                // Colour 0 to 15 in bands; i = 10, y = 20 gives 3 + 2 = 5, which sets planes 0 and
                // 2. The scattered 0x5A bytes break up the runs.
                const int band = (i / 3 + y / 9) & 15;
                line.push_back((band >> plane) & 1 ? ((i + y) % 7 == 0 ? 0x5A : 0xFF) : 0x00);
            }
            for (size_t i = 0; i < line.size();) {
                size_t n = 1;
                while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
                // Three 0xFF become 0xC3 0xFF, and a lone 0x5A stays as it is. A lone 0xFF needs
                // 0xC1 before it, or it would be read as a count. The count has six bits, hence
                // the limit of 63.
                if (n > 1 || line[i] >= 0xC0) file.push_back(static_cast<uint8_t>(0xC0 | n));
                file.push_back(line[i]);
                i += n;
            }
        }
    const std::string path = (std::filesystem::temp_directory_path() / "tiltblox-bench.pcx").string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

void decodePicture(benchmark::State& state) {
    resetPages();
    // Made before the loop, so building the synthetic page is not timed; the label tells which
    // picture was measured.
    const std::string path = pictureFile();
    state.SetLabel(path);
    for (auto _ : state)
        if (loadPicture(path, 0, 0) != 0) state.SkipWithError("picture did not load");
    benchmark::DoNotOptimize(pagePixels(0)[0]);
}
BENCHMARK(decodePicture)->Unit(benchmark::kMicrosecond);

void drawStatusLine(benchmark::State& state) {
    resetPages();
    for (auto _ : state) drawTextCell(" MUST GET  12000 ", 3, 60, 15, 1);
}
BENCHMARK(drawStatusLine);

}  // namespace
}  // namespace tiltblox
