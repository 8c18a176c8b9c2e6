// startup.cpp - the program's entry: the checks, the graphics mode, the pictures, sprites
// and tables, the intro and the saved-game offer, then level after level.
#include "game.h"

namespace tiltblox {

namespace {

constexpr const char* failureMessage =
    "TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES... TILTBLOX.OV0 & TILTBLOX.OV1";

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
    // All three checks are always made. A picture file that exists but is not a picture
    // like the game's would leave a broken play field, so it counts as missing.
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
