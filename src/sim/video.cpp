// video.cpp - a recording turned into a video: the shown page at every frame, sharp-scaled to
// 4:3, and the speaker's voice, encoded by ffmpeg fed through a pipe.
#include "sim/video.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/scaling.h"
#include "platform/shared/speaker.h"
#include "sim/scenario.h"

namespace tiltblox::sim {

namespace {

// Replays a recording twice, since ffmpeg takes the finished sound as a file while the pictures
// stream to it through a pipe. In the first run onSound() turns speaker spans into 16-bit samples,
// which writeWav() stores in a temporary folder. In the second, onFrame() scales the shown pages
// and writes them to the pipe. The two callbacks get no context argument, so they share the
// file-level `video`, which renderVideo() clears first; two renderings cannot overlap in one
// process.
constexpr int sampleRate = 48000;

struct Video {
    // the sound pass
    SpeakerVoice voice;
    std::vector<int16_t> samples;
    double samplesOwed = 0;  // the fraction of a sample the last spans left
    // the picture pass
    std::FILE* pipe = nullptr;
    PageScaling scaling;
    std::vector<uint32_t> frame;
    std::vector<uint8_t> lastPage;  // the page of the last frame: an unchanged one is not scaled again
    int width = 0, height = 0;
    bool failed = false;
};
Video video;

void onSound(const SoundSpan* spans, int count) {
    double units = 0;
    for (int i = 0; i < count; ++i) units += spans[i].units;
    // The fraction cut off here is carried to the next call, so rounding does not let the sound
    // drift from the pictures. Two calls of 100.6 samples each give 100, then 101 with 0.2 left
    // over.
    const double exact = units * sampleRate / soundUnitsPerSecond + video.samplesOwed;
    const int samples = static_cast<int>(exact);
    video.samplesOwed = exact - samples;
    if (samples <= 0) return;
    std::vector<float> out(static_cast<size_t>(samples));
    speakerRender(video.voice, spans, count, out.data(), samples);
    for (float sample : out) {
        const float clipped = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
        // Full scale is 32000, a little under the 16-bit limit of 32767, and the clipping above
        // keeps the cast in range.
        video.samples.push_back(static_cast<int16_t>(clipped * 32000.0f));
    }
}

void onFrame(const uint8_t* page) {
    if (video.pipe == nullptr || video.failed) return;
    if (video.lastPage.empty() || std::memcmp(video.lastPage.data(), page, pagePixelCount) != 0) {
        video.lastPage.assign(page, page + pagePixelCount);
        scaleRows(page, video.scaling, 0, video.height - 1, video.frame.data(), video.width);
    }
    const size_t bytes = video.frame.size() * sizeof(uint32_t);
    // An unchanged page is written again as well: raw video carries no times, so a left-out frame
    // would shift the later ones against the sound.
    if (std::fwrite(video.frame.data(), 1, bytes, video.pipe) != bytes) video.failed = true;
}

void putLittle(std::string& out, uint32_t value, int bytes) {
    // Lowest byte first, as WAV wants on any host: 48000 is 0xBB80 and goes out in four bytes as
    // 80 BB 00 00.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::string header = "RIFF";
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    putLittle(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLittle(header, 16, 4);
    putLittle(header, 1, 2);  // PCM
    putLittle(header, 1, 2);  // mono
    putLittle(header, sampleRate, 4);
    putLittle(header, sampleRate * 2, 4);
    putLittle(header, 2, 2);
    putLittle(header, 16, 2);
    header += "data";
    putLittle(header, dataBytes, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (ok && !samples.empty()) ok = std::fwrite(samples.data(), 2, samples.size(), file) == samples.size();
    // fclose() comes first in the test so that the file is closed after a failed write too, and a
    // failed flush counts as an error.
    return std::fclose(file) == 0 && ok;
}

// A file name as one word of a shell command.
std::string quoted(const std::string& text) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool renderVideo(const std::string& recording, const std::string& outPath, const VideoShape& shape,
                 std::string& error) {
    // The sound first: the same replay once more then gives the pictures to ffmpeg, with the
    // sound beside them in a file of its own.
    std::error_code fault;
    // The process id keeps simulators running side by side out of each other's folder.
    const std::filesystem::path work = std::filesystem::temp_directory_path(fault) /
                                       ("tiltblox-video-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work, fault);
    const std::string wavPath = (work / "sound.wav").string();

    video = Video{};
    video.voice.sampleRate = sampleRate;
    headless::reset();
    headless::setSoundSink(onSound);
    if (!capture::startReplay(recording, error)) return false;
    runProgram();
    capture::stop();
    headless::setSoundSink(nullptr);
    if (!writeWav(wavPath, video.samples)) {
        error = "cannot write the sound to " + wavPath;
        std::filesystem::remove_all(work, fault);
        return false;
    }

    video.width = shape.width;
    video.height = shape.height;
    video.frame.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0);
    uint32_t palette[16];
    argbPalette(egaPalette, palette);
    planScaling(video.scaling, shape.width, shape.height, palette);
    // The input rate, about 18.2 frames a second, has to match the interval given to
    // setFrameSink() below, or picture and sound drift apart. The format bgra is how 0xAARRGGBB
    // words lie in little-endian memory.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgra -s " +
                                std::to_string(shape.width) + "x" + std::to_string(shape.height) + " -r 1193182/65536 -i - -i " + quoted(wavPath) +
                                " -c:v libx264 -preset ultrafast -tune animation -crf 18 -pix_fmt yuv420p -c:a aac -b:a 96k -shortest " +
                                quoted(outPath);
    video.pipe = ::popen(command.c_str(), "w");
    if (video.pipe == nullptr) {
        error = "cannot start ffmpeg";
        std::filesystem::remove_all(work, fault);
        return false;
    }
    headless::reset();
    headless::setFrameSink(backend::pitCountsPerTick, onFrame);
    std::string again;
    capture::startReplay(recording, again);
    runProgram();
    capture::stop();
    headless::setFrameSink(0, nullptr);
    // Closing the pipe marks the end of the pictures and waits for ffmpeg to finish. The folder
    // with the sound may go only after that.
    const int status = ::pclose(video.pipe);
    video.pipe = nullptr;
    std::filesystem::remove_all(work, fault);
    if (video.failed || status != 0) {
        error = "ffmpeg could not make the video " + outPath + " (is Debian's ffmpeg installed?)";
        return false;
    }
    return true;
}

}  // namespace tiltblox::sim
