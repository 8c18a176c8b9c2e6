// reliability_corpus_test.cpp - every stored fuzz input replayed through the fuzz entries,
// every cut of the two generated pictures, and the pictures against the art's own drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bodies.h"
#include "canvas.h"
#include "game.h"
#include "gamepicture.h"
#include "platform/platform.h"
#include "reference.h"
#include "support/gametest.h"
#include "titlepicture.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;
using reliability::ReferenceDecoder;

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Target {
    const char* folder;
    std::string (*entry)(const uint8_t*, size_t);
};

const Target targets[] = {
    {"picture", reliability::pictureInput},
    {"savedgame", reliability::savedGameInput},
    {"scoreboard", reliability::scoreBoardInput},
    {"keyscript", reliability::keyScriptInput},
    {"recording", reliability::recordingInput},
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.folder; }

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryStoredInputPassesItsChecks) {
    const fs::path folder = fs::path(TILTBLOX_CORPUS_DIR) / GetParam().folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u) << "the corpus of " << GetParam().folder << " is nearly empty";
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = fileBytes(file);
        EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), "") << file.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, CorpusReplay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& each) { return std::string(each.param.folder); });

// ---------------------------------------------------------------- the generated pictures

class GeneratedPictures : public ::testing::Test {
  protected:
    test::ScratchFolder folder;

    static std::vector<uint8_t> picture(const char* name) {
        return fileBytes(fs::path(TILTBLOX_PICTURE_DIR) / name);
    }
};

// Which cuts of a picture of `size` bytes are tried: with TILTBLOX_EVERY_CUT=1 in the
// environment every one; otherwise the header and the last bytes in full, every cut right
// after a run marker or its data byte in the first part of the data, and a stride between.
bool cutTried(size_t cut, const std::vector<uint8_t>& bytes) {
    static const bool every = std::getenv("TILTBLOX_EVERY_CUT") != nullptr;
    if (every || cut <= 300 || cut + 600 >= bytes.size() || cut % 97 == 0) return true;
    return cut < 6000 && (bytes[cut - 1] >= 0xC0 || bytes[cut - 2] >= 0xC0);
}

// Cuts of each picture, from no byte at all to the whole file, decode to exactly the page
// that the bytes before the cut describe, over a page that already held something:
// nothing after the cut is used and nothing is lost before it.
TEST_F(GeneratedPictures, EveryCutDecodesExactlyWhatItHolds) {
    std::vector<uint8_t> pattern(pagePixelCount);
    for (int i = 0; i < pagePixelCount; ++i) pattern[i] = static_cast<uint8_t>((i * 7 + i / screenWidth) & 15);

    for (const char* name : {gamePictureFile, titlePictureFile}) {
        const std::vector<uint8_t> bytes = picture(name);
        ASSERT_GT(bytes.size(), 128u) << name;
        std::vector<uint8_t> expected = pattern;
        ReferenceDecoder reference(0, 0, expected.data());
        size_t wrong = 0;
        size_t tried = 0;
        for (size_t cut = 0; cut <= bytes.size() && wrong < 5; ++cut) {
            if (cut > 0) reference.feed(bytes[cut - 1]);
            if (!cutTried(cut, bytes)) continue;
            ++tried;
            std::memcpy(pagePixelsForWriting(0), pattern.data(), pagePixelCount);
            selectTextPage(page0Start);
            const int result = decodePicture(bytes.data(), cut, 0, 0);
            if (result != (cut == 0 ? -2 : 0) ||
                std::memcmp(pagePixels(0), expected.data(), pagePixelCount) != 0) {
                ADD_FAILURE() << name << " cut after " << cut << " of " << bytes.size()
                              << " bytes decodes wrongly (result " << result << ")";
                ++wrong;
            }
        }
        std::printf("%s: %zu of %zu cuts decoded exactly\n", name, tried - wrong, bytes.size() + 1);
    }
}

// The pictures as built decode to exactly what the art program drew before it encoded them.
TEST_F(GeneratedPictures, DecodeToTheArtProgramsOwnDrawing) {
    art::Canvas game;
    art::drawGamePicture(game);
    art::Canvas title;
    art::drawTitlePicture(title);
    const struct {
        const char* file;
        const art::Canvas& canvas;
    } pictures[] = {{gamePictureFile, game}, {titlePictureFile, title}};

    for (const auto& each : pictures) {
        std::memset(pagePixelsForWriting(1), 0, pagePixelCount);
        selectTextPage(page1Start);
        ASSERT_EQ(loadPicture(each.file, 0, 0), 0) << each.file;
        selectTextPage(page0Start);
        const uint8_t* page = pagePixels(1);
        int differing = 0;
        int first = -1;
        for (int i = 0; i < pagePixelCount; ++i) {
            if (page[i] != each.canvas.pixels[i]) {
                if (first < 0) first = i;
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << each.file << ": first difference at (" << first % screenWidth << ", "
                                << first / screenWidth << ")";
    }
}

}  // namespace
}  // namespace tiltblox
