// pcxwrite.h - writing a page as a 16-colour, four-plane PCX picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace tiltblox::art {

constexpr int pcxLineBytes = canvasWidth / 8;  // bytes of one plane line
constexpr int pcxPlanes = 4;

// The whole file: the 128-byte header, then each row's four plane lines run-length coded
// line by line (runs of up to 63, bytes of 0xC0 and above always written as a run).
std::vector<uint8_t> encodePcx(const Canvas& canvas);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tiltblox::art
