// startup.cpp - the program's entry: the checks, the graphics mode, the pictures, sprites
// and tables, the intro and the saved-game offer, then level after level.
#include <fstream>

#include "game.h"

namespace tiltblox {

namespace {

constexpr const char* failureMessage =
    "TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES... TILTBLOX.OV0 & TILTBLOX.OV1";

// A picture is usable when it is a four-plane PCX file with 80 bytes per plane line; a file
// that exists but is anything else would leave a broken play field, so it counts as missing.
bool pictureUsable(const char* name) {
    if (!fileExists(name)) return false;
    std::ifstream file(name, std::ios::binary);
    char header[128];
    if (!file.read(header, sizeof header)) return false;
    const auto byte = [&](int i) { return static_cast<unsigned char>(header[i]); };
    return byte(0) == 0x0A && byte(65) == 4 && byte(66) == 80 && byte(67) == 0;
}

void startupFailure() {
    beep();
    beep();
    textScreenPrint(10, 5, failureMessage);
    waitSeconds(8);
    textScreenClear();
}

}  // namespace

void preparePlayField() {
    selectFont8x14();
    tables = FieldTables{};
    sprites = SpriteSet{};
    tables.pageStart[0] = page0Start;
    tables.pageStart[1] = page1Start;

    selectTextPage(tables.pageStart[1]);
    loadPicture(titlePictureFile, 0, 0);
    showPage(tables.pageStart[1]);
    selectTextPage(tables.pageStart[0]);
    loadPicture(gamePictureFile, 0, 0);

    game.level = 0;
    captureSprites();
    fillGeometryTables();
}

void setUpEntry() {
    preparePlayField();
    game.score = 0;

    if (fileExists(restartMarkerFile)) {
        deleteFile(restartMarkerFile);
    } else {
        selectTextPage(tables.pageStart[1]);
        selectFont8x14();
        typeIntro();
    }

    selectTextPage(tables.pageStart[1]);
    if (fileExists(savedGameFile)) offerSavedGame();

    selectTextPage(tables.pageStart[0]);
    waitSeconds(1);
    showPage(tables.pageStart[0]);
    computeQuota();
}

int programEntry() {
    // All three checks are always made.
    const bool gamePictureOk = pictureUsable(gamePictureFile);
    const bool titlePictureOk = pictureUsable(titlePictureFile);
    const DisplayInfo display = queryDisplay();
    if (!gamePictureOk || !titlePictureOk || display.kind == 0) {
        startupFailure();
        return 1;
    }

    // A write cut short by a crash or a kill may have left its temporary file behind.
    for (const char* name : {savedGameFile, scoreBoardFile, restartMarkerFile}) removeLeftoverTemporaries(name);

    enterGraphicsMode();
    for (;;) {
        try {
            setUpEntry();
            for (;;) {
                levelSetUp();
                playLoop();
                levelEnd();
            }
        } catch (const NewGame&) {
            // Another game: start-up runs again from its set-up step.
        }
    }
}

}  // namespace tiltblox
