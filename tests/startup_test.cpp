// startup_test.cpp - the program's start: refusals, the title with its intro, the marker,
// the saved-game offer, and the play field as the first level finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform_internal.h"
#include "screen_check.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

namespace fs = std::filesystem;

// Starts the program in a fresh scratch folder, with files or the display arranged beforehand, and
// checks what the start leaves on the two pages, in the folder and on the tick counter. An empty
// key script halts a run at its first wait for a key, with reason "keys"; a tick limit halts it
// with "until", and a refusal ends with "exit". File names are relative, so the scratch folder
// must exist before a test writes, patches or removes anything. The last test skips the program
// run and examines the prepared play field directly.
const char* const failureText = "TILTBLOX NEEDS 'EGA' NOT (MCGA) AND FILES... TILTBLOX.OV0 & TILTBLOX.OV1";

void writeBytes(const std::string& name, const std::string& bytes) {
    // Binary mode keeps \r\n exactly as given, and the temporary stream closes at the end of the
    // statement, so the bytes are in the file before the program starts.
    std::ofstream(name, std::ios::binary) << bytes;
}

// Changes one byte of a picture file in the scratch folder.
void patchPicture(const std::string& name, size_t offset, char value) {
    // Opening for both reading and writing keeps the existing contents; output alone would empty
    // the file, leaving more than one byte changed.
    std::fstream file(name, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(value);
}

// The arrange member is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct RefusalCase {
    const char* what;
    void (*arrange)();
};

// Each case spoils one thing and leaves the rest as the scratch folder set it up. The patched
// offsets are PCX header fields: the identifying byte at 0, the number of planes at 65 and the low
// byte of the bytes per line at 66.
const RefusalCase refusals[] = {
    {"game picture missing", [] { fs::remove(gamePictureFile); }},
    {"title picture missing", [] { fs::remove(titlePictureFile); }},
    {"game picture not a PCX file", [] { patchPicture(gamePictureFile, 0, 0x0B); }},
    {"title picture with three planes", [] { patchPicture(titlePictureFile, 65, 3); }},
    {"game picture with 79 bytes a line", [] { patchPicture(gamePictureFile, 66, 79); }},
    {"an empty file for a picture", [] { writeBytes(titlePictureFile, ""); }},
    {"no display", [] { headless::setDisplayAvailable(false); }},
};

TEST(StartUp, RefusesWithTheMessageWithoutEnteringGraphics) {
    for (const RefusalCase& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        test::ScratchFolder folder;
        // The reset comes before arrange, so that it cannot undo the display setting one of the
        // cases makes.
        headless::reset();
        refusal.arrange();
        const sim::RunResult result = sim::runProgram();
        EXPECT_EQ(result.reason, "exit");
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(headless::graphicsOpen());
        ASSERT_FALSE(headless::textScreenLines().empty());
        EXPECT_EQ(headless::textScreenLines().front(), failureText);
        // Two beeps, then 8 seconds of message.
        int bells = 0;
        for (const SoundLogEntry& entry : soundLog()) bells += entry.kind == SoundKind::bell;
        EXPECT_EQ(bells, 2);
        // Eight seconds at about 18 ticks each is 144, so 143 to 164 ticks pass; the slack above
        // leaves room for the beeps.
        EXPECT_GE(result.ticks, 8u * 18u - 1u);
        EXPECT_LE(result.ticks, 8u * 18u + 20u);
    }
}

TEST(StartUp, TypesTheIntroOnTheTitleAndShowsTheGameScreenWithThePrompt) {
    test::ScratchFolder folder;
    // No key: the run stops at the title prompt, waiting.
    const sim::RunResult result = test::runProgram("");
    EXPECT_EQ(result.reason, "keys");
    // The intro is read from page 1 although page 0 is showing by now: the title's page keeps its
    // text after the switch.
    EXPECT_TRUE(test::textShownAt(1, "Program by Corvin Tallowby", 334, 273, 14, 1));
    EXPECT_TRUE(test::textShownAt(1, " Version 1.0  April 1991", 334, 288, 14, 1));
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
    EXPECT_TRUE(test::textShownAt(0, " PRESS ANY KEY TO BEGIN GAME ", 200, 83, 15, 4));
    // The first level's panel: next bonus, quota with its pad, level 1, the catcher in lane 1.
    EXPECT_TRUE(test::textShownInCell(0, "NEXT", 1, 1, 15, 1));
    EXPECT_TRUE(test::textShownInCell(0, "5000", 3, 1, 14, 1));
    EXPECT_TRUE(test::textShownInCell(0, "MUST GET 550  ->: 0 ", 1, 53, 15, 1));
    EXPECT_TRUE(test::textShownInCell(0, "LEVEL: 1  ", 3, 64, 11, 1));
    EXPECT_TRUE(test::spriteShownAt(tables.catcherX[1], 78, sprites.catcherSprite));
}

TEST(StartUp, TitleStaysAboutOneSecondAfterTheIntro) {
    test::ScratchFolder folder;
    test::runProgram("", "10:00:00.00", 10);
    EXPECT_EQ(shownPage(), 1);  // still the title
    // A second folder gives the second start a clean set of files, whatever the first run wrote.
    test::ScratchFolder again;
    const sim::RunResult result = test::runProgram("");
    EXPECT_EQ(shownPage(), 0);
    // The timer ticks about 18.2 times a second, so 17 is just under one second.
    EXPECT_GE(result.ticks, 17u);
}

TEST(StartUp, KeysPressedBeforeThePromptDoNotStartTheGame) {
    test::ScratchFolder folder;
    // Both keys arrive at ticks 1 and 2, while the title is still up. Ending with "keys" and the
    // prompt showing means they were dropped, not saved up to answer it.
    const sim::RunResult early = test::runProgram("1 x\n2 y\n");
    EXPECT_EQ(early.reason, "keys");
    EXPECT_TRUE(test::textShownAt(0, " PRESS ANY KEY TO BEGIN GAME ", 200, 83, 15, 4));

    test::ScratchFolder other;
    const sim::RunResult answered = test::runProgram("wait x\n", "10:00:00.00", 200);
    EXPECT_EQ(answered.reason, "until");
    // The prompt is 29 characters of 8 pixels, so from x 200 it ends at 431, and its 14 rows run
    // from 83 to 96.
    EXPECT_TRUE(test::areaIs(0, 200, 83, 200 + 29 * 8 - 1, 96, 1)) << "prompt erased";
    // The title page's panel is cleared for the pause screen and the score board.
    EXPECT_TRUE(test::areaIs(1, 299, 168, 591, 316, 1));
}

TEST(StartUp, TheMarkerIsDeletedAndTheIntroSkipped) {
    test::ScratchFolder folder;
    writeBytes(restartMarkerFile, " 0 \r\n");
    test::runProgram("");
    EXPECT_FALSE(fs::exists(restartMarkerFile));
    EXPECT_FALSE(test::textShownAt(1, "P", 334, 273, 14, 1));
    // Covers both intro lines: 26 characters of 8 pixels from x 334 end at 541, and the second
    // line's 14 rows from 288 end at 301.
    EXPECT_TRUE(test::areaIs(1, 334, 273, 541, 301, 1));
}

TEST(StartUp, ASavedGameBringsUpTheOfferOnTheTitle) {
    test::ScratchFolder folder;
    // The marker skips the intro, so the run goes on to the offer and halts there, unanswered.
    writeBytes(restartMarkerFile, " 0 \r\n");
    writeBytes(savedGameFile, " 4 \r\n 2730 \r\n 0 \r\n");
    const sim::RunResult result = test::runProgram("");
    EXPECT_EQ(result.reason, "keys");
    EXPECT_EQ(shownPage(), 1);
    EXPECT_TRUE(test::textShownInCell(1, "  YOU HAVE A SAVED GAME", 15, 2, 14, 1));
    EXPECT_TRUE(test::textShownInCell(1, "   <L>OAD    <D>ONT LOAD ", 18, 2, 11, 1));
}

TEST(StartUp, TemporariesOfAnInterruptedWriteAreRemovedAndNothingElse) {
    test::ScratchFolder folder;
    writeBytes(savedGameFile, " 4 \r\n 2730 \r\n 0 \r\n");
    const char* const leftovers[] = {"TILTBLOX.SAV.tmp4242.1", "TILTBLOX.SCR.tmp17.23", "TILTTEMP.tmp1.1"};
    // Near misses of the name pattern: no numbers after .tmp, only one number, something after the
    // second number, and a base name that is not the game's.
    const char* const others[] = {"TILTBLOX.SAV.tmp", "TILTBLOX.SAV.tmp12", "TILTBLOX.SAV.tmp1.2.bak", "NOTES.tmp1.1"};
    for (const char* name : leftovers) writeBytes(name, "torn");
    for (const char* name : others) writeBytes(name, "mine");
    test::runProgram("");
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : others) EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_TRUE(fs::exists(savedGameFile));
}

TEST(StartUp, PlayFieldIsEmptyWithTheSpriteSheetBlankedAndTrophyPlacesMarked) {
    test::ScratchFolder folder;
    test::prepareGameScreen();
    struct Area {
        int x1, y1, x2, y2;
    };
    const Area blanked[] = {{10, 78, 160, 98}, {249, 81, 426, 99}, {197, 79, 230, 89}, {20, 151, 52, 204}};
    for (const Area& area : blanked) {
        // The trophy places (columns from x 10, 40 apart) overlap the held-block column.
        bool plain = true;
        for (int y = area.y1; y <= area.y2; y++) {
            for (int x = area.x1; x <= area.x2; x++) {
                // Trophy places fill 33 of every 40 columns from x 10. In the held-block area, x
                // 20 to 52, that leaves only columns 43 to 49 to be checked.
                const bool trophyPlace = x >= 10 && (x - 10) % 40 < 33 && y >= 151 && y <= 315;
                if (!trophyPlace && readPixel(x, y) != 1) plain = false;
            }
        }
        EXPECT_TRUE(plain) << "area from " << area.x1 << "," << area.y1;
    }
    // One pixel 5 in from each bin's corner stands for the whole bin; colour 15 there means no
    // block is drawn.
    for (int i = 1; i <= 10; i++) {
        for (int j = 1; j <= 10; j++) EXPECT_EQ(readPixel(tables.binX[i] + 5, tables.binY[j] + 5), 15);
    }
    for (int i = 1; i <= 75; i++) {
        EXPECT_TRUE(test::spriteShownAt(tables.trophyX[i], tables.trophyY[i], sprites.catcherSprite)) << i;
    }
    EXPECT_EQ(sprites.gameOverBanner.width, 149);
    EXPECT_EQ(sprites.gameOverBanner.height, 20);
    EXPECT_EQ(sprites.bonusRoundBanner.width, 178);
    EXPECT_EQ(sprites.catcherBlank.width, 34);
    for (int k = 1; k <= 8; k++) EXPECT_EQ(sprites.cellSprites[k].width, 37) << k;
    // The blank erases the catcher to plain background.
    drawSprite(tables.catcherX[4], 78, sprites.catcherSprite);
    drawSprite(tables.catcherX[4], 78, sprites.catcherBlank);
    EXPECT_TRUE(test::areaIs(0, tables.catcherX[4], 78, tables.catcherX[4] + 33, 88, 1));
}

}  // namespace
}  // namespace tiltblox
