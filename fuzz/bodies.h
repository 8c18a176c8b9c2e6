// bodies.h - the file and script readers driven with arbitrary bytes: one entry per reader,
// shared by the fuzz targets and by the corpus replay in the test suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tiltblox::reliability {

// Each entry feeds the bytes to the game's own reader and checks what must hold for any
// input. The answer is empty when everything held, else it says what went wrong.

// The bytes as a picture, decoded by decodePicture into a page (page and position are
// taken from header bytes the loader does not read) and compared with the reference decoder.
std::string pictureInput(const uint8_t* data, size_t size);

// The bytes as TILTBLOX.SAV, loaded through the saved-game offer (key L).
std::string savedGameInput(const uint8_t* data, size_t size);

// The bytes as TILTBLOX.SCR, shown through the score board: the board during play for an
// even input length, the board after a game with a new entry for an odd one.
std::string scoreBoardInput(const uint8_t* data, size_t size);

// The bytes as a key script for the headless machine.
std::string keyScriptInput(const uint8_t* data, size_t size);

// The bytes as a recording: read record by record, then replayed through the whole game.
std::string recordingInput(const uint8_t* data, size_t size);

}  // namespace tiltblox::reliability
