// video.h - a recording turned into a video with its sound (tiltblox-sim --video).
#pragma once

#include <string>

namespace tiltblox::sim {

// A frame at every tick of the game's clock, the moments its pictures can change at.
struct VideoShape {
    int width = 960;  // 4:3
    int height = 720;
};

// Replays the recording (its bytes) twice on the headless machine in the current folder: once
// for the sound, once for the pictures, which go with the sound to Debian's ffmpeg through a
// pipe and into `outPath`. False with a reason.
bool renderVideo(const std::string& recording, const std::string& outPath, const VideoShape& shape,
                 std::string& error);

}  // namespace tiltblox::sim
