// makeart.cpp - the picture generator run at build time: writes TILTBLOX.OV0 (the game
// picture) and TILTBLOX.OV1 (the title picture), and with --preview also PNG views of them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gamepicture.h"
#include "platform/headless/headless.h"
#include "pcxwrite.h"
#include "preview.h"
#include "titlepicture.h"

using namespace tiltblox::art;

// Draws both pictures in memory, checks the game picture, and only then touches the disk, so a
// faulty play field leaves no new output behind. The pictures are encoded and written next, and
// previews follow if a folder was given for them. The exit code is 2 for wrong usage, 1 for a
// failed check or write, and 0 on success, which lets a build step stop on failure.
int main(int argc, char** argv) {
    std::string outputFolder;
    std::string previewFolder;
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc) {
            previewFolder = argv[++i];
        } else if (outputFolder.empty()) {
            outputFolder = argument;
        } else {
            std::fprintf(stderr, "usage: tiltblox-art OUTDIR [--preview DIR]\n");
            return 2;
        }
    }
    if (outputFolder.empty()) {
        std::fprintf(stderr, "usage: tiltblox-art OUTDIR [--preview DIR]\n");
        return 2;
    }

    Canvas game;
    drawGamePicture(game);
    const std::vector<std::string> faults = checkGamePicture(game);
    // All faults are printed before giving up, so one run shows the full list.
    for (const std::string& fault : faults) std::fprintf(stderr, "game picture: %s\n", fault.c_str());
    if (!faults.empty()) return 1;

    Canvas title;
    drawTitlePicture(title);

    // The error is dropped because a folder that could not be made shows up as a failed write
    // below.
    std::error_code ignored;
    std::filesystem::create_directories(outputFolder, ignored);
    if (!previewFolder.empty()) std::filesystem::create_directories(previewFolder, ignored);
    if (!writeBytes(outputFolder + "/TILTBLOX.OV0", encodePcx(game)) ||
        !writeBytes(outputFolder + "/TILTBLOX.OV1", encodePcx(title))) {
        std::fprintf(stderr, "tiltblox-art: cannot write the pictures into %s\n", outputFolder.c_str());
        return 1;
    }
    if (!previewFolder.empty()) {
        // The extras are drawn on copies, which keeps gamepicture.png identical in content to the
        // encoded game picture.
        Canvas playing = game;
        drawGameInProgress(playing);
        Canvas shown = title;
        drawTitleWithIntro(shown);
        const auto png = [&previewFolder](const Canvas& canvas, const char* name) {
            return tiltblox::headless::writeIndexedPng(canvas.pixels.data(), canvasWidth, canvasHeight,
                                                       previewFolder + "/" + name);
        };
        if (!png(game, "gamepicture.png") || !png(playing, "game.png") || !png(shown, "title.png")) {
            std::fprintf(stderr, "tiltblox-art: cannot write the previews into %s\n", previewFolder.c_str());
            return 1;
        }
    }
    return 0;
}
