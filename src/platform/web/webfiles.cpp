// webfiles.cpp - the page's "your files" panel asks here whether a file a player puts in is one
// the game reads: the saved game's and the board's own checks, over the file's bytes.
#include <emscripten.h>

#include <string>

#include "game.h"

extern "C" {

// Why the game would not read `size` bytes as its file `kind` (0 the saved game TILTBLOX.SAV,
// 1 the board TILTBLOX.SCR); empty when it would.
EMSCRIPTEN_KEEPALIVE const char* tb_file_refused(int kind, const char* data, int size) {
    const std::string content(data, static_cast<size_t>(size > 0 ? size : 0));
    if (kind == 0) {
        return tiltblox::savedGameReadable(content) ? "" : "it is not a game TILTBLOX saved";
    }
    if (kind == 1) {
        return tiltblox::boardReadable(content) ? "" : "it holds no score board TILTBLOX wrote";
    }
    return "TILTBLOX keeps only TILTBLOX.SAV and TILTBLOX.SCR";
}

}  // extern "C"
