// game.h - the one global game-state record, the play-field tables and sprites, and every
// game routine, grouped by the file that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "play/blockcolours.h"

namespace tiltblox {

// ---------------------------------------------------------------- state

struct RampBlock {
    int16_t lane = 0;
    int16_t colour = 0;
    int16_t step = 0;
    int16_t cellX = 0;
    int16_t cellY = 0;
    int16_t cellColour = 0;
};

struct GameState {
    // progress of the game
    int16_t level = 0;
    double score = 0;
    double bonusBase = 0;
    int16_t bonusPending = 0;
    int16_t bonusRound = 0;
    int16_t mustGet = 0;
    std::string mustGetPad;
    int16_t mustGetReached = 0;
    double levelPoints = 0;
    double bonusPoints = 0;
    int16_t cubesMade = 0;
    int16_t blocksPlayed = 0;
    int16_t stepDelay = 0;
    int16_t levelOver = 0;
    int16_t soundOff = 0;
    int16_t trophyIndex = 0;
    int16_t trophyColour = 0;

    // play field
    int16_t catcherLane = 0;
    int16_t laneFull[16] = {};
    RampBlock rampBlocks[4];  // slots 1..3
    int16_t slotState[4] = {};  // slots 2 and 3: 0 idle, 1 requested, 2 running
    int16_t catchPending = 0;
    int16_t caughtSlot = 0;
    int16_t heldColour = 0;
    std::string holdStart;
    std::string holdExit;
    int16_t dropColumn = 0;
    int16_t dropColour = 0;
    int16_t cubeCol[21] = {};
    int16_t cubeRow[21] = {};
    int16_t cubeCount = 0;

    // bonus squares of the level
    int16_t bonusSquareCount = 0;
    int16_t bonusSquareCol[11] = {};
    int16_t bonusSquareRow[11] = {};
    int16_t bonusSquareColour[11] = {};

    // score board
    int16_t boardMode = 0;
    int16_t boardQualifies = 0;
};

extern GameState game;

// Geometry of the play field, filled at start-up, read-only afterwards. Indexes from 1.
struct FieldTables {
    int16_t rampX[11][11] = {};
    int16_t rampY[11][11] = {};
    int16_t chuteX[11][5] = {};
    int16_t chuteY[11][5] = {};
    int16_t binX[13] = {};
    int16_t binY[13] = {};
    int16_t sideFaceY[13] = {};
    int16_t catcherX[13] = {};
    int16_t heldBlockX[13] = {};
    int16_t trophyX[101] = {};
    int16_t trophyY[101] = {};
    int16_t revealColours[6] = {};
    int32_t pageStart[2] = {};
};

extern FieldTables tables;

// Every movable image, cut from the game picture at start-up.
struct SpriteSet {
    SpriteBuffer gameOverBanner;
    SpriteBuffer bonusRoundBanner;
    SpriteBuffer catcherSprite;
    SpriteBuffer catcherBlank;
    SpriteBuffer heldSprites[6];  // 1..5: the block colours in the order of blockColours
    SpriteBuffer cellSprites[9];  // 1..5 likewise, 6 empty, 7 obstacle, 8 continue marker
};

extern SpriteSet sprites;

// The file names the game keeps beside itself.
constexpr const char* gamePictureFile = "TILTBLOX.OV0";
constexpr const char* titlePictureFile = "TILTBLOX.OV1";
constexpr const char* savedGameFile = "TILTBLOX.SAV";
constexpr const char* scoreBoardFile = "TILTBLOX.SCR";
constexpr const char* restartMarkerFile = "TILTTEMP";

// Thrown by the play-again question to abandon the whole call chain for a new game.
struct NewGame {};

// ---------------------------------------------------------------- startup/startup.cpp
int programEntry();  // the whole program; returns only after the start-up failure
void setUpEntry();   // start-up from its set-up step to the first quota
void preparePlayField();  // working arrays, both pictures loaded, sprites cut, tables filled

// ---------------------------------------------------------------- startup/sprites.cpp
void captureSprites();  // the capture table, with the bin grid computed after the banners

// ---------------------------------------------------------------- startup/intro.cpp
void typeIntro();
void titlePrompt();

// ---------------------------------------------------------------- startup/quit.cpp
void confirmQuit();  // returns when the answer is no; yes ends the game into the board
[[noreturn]] void exitProgram();

// ---------------------------------------------------------------- play/geometry.cpp
void computeBinX();
void computeBinY();
void fillGeometryTables();  // ramp, chute, side face, catcher, trophies (drawn empty), colours

// ---------------------------------------------------------------- play/gamestate.cpp
void resetGameState();  // every game variable back to its start value

// ---------------------------------------------------------------- play/levelsetup.cpp
void levelSetUp();  // prepares the level or bonus round; the play loop follows
void placeObstacles();

// ---------------------------------------------------------------- play/ramp.cpp
void playLoop();  // runs until levelOver; the level end follows
int16_t chooseBlockColour(int slot);
void advanceSlot(int slot);
void eraseSlot(int slot);
void leaveRamp(int slot);
void refreshSlots();
void hideSlots();
void checkAllLanesFull();

// ---------------------------------------------------------------- play/catcher.cpp
void serviceInput();
int skipFullLanesLeft();   // 1 when blocked
int skipFullLanesRight();  // 1 when blocked
void drawHeldBlock();

// ---------------------------------------------------------------- play/elapsed.cpp
void ELAPSED(const std::string& start, const std::string& finish, std::string& result);

// ---------------------------------------------------------------- play/bins.cpp
void dropIntoBin();
void findCubes();
void removeCubes();
int probeCell(int column, int row);  // the colour at the probe point of bin cell (column, row)

// ---------------------------------------------------------------- play/lanes.cpp
void updateLaneFull();
bool allLanesFlaggedFull();
// `lane` (1..10) when it is not flagged full; otherwise random lanes, each drawn after a
// re-seed from the clock, until one is not (after many draws, the next open lane to the
// right of the last one drawn); 0 when every lane is flagged full.
int16_t openLaneFrom(int16_t lane);

// ---------------------------------------------------------------- play/panel.cpp
// Every line of the status panel is drawn by these, in its own place and colours.
void drawStatusPanel();
void countCube();
void drawNextBonus();
void drawQuotaLine(double points, int trailingBlanks);
void blankQuotaLine(int width);
void drawBlocksLine(int blocks, int trailingBlanks);
void drawLevelLine();
void drawScoreLine(double score);
void drawBonusPointsLine(double points, int trailingBlanks);
void drawCubesLine();
void drawBonusRoundMark();
void blankBonusRoundMark();
void showPanelMessage(const std::string& text);  // the short-message line
void blankPanelMessage(int width);
void clearTrophies();  // every trophy place shown empty

// ---------------------------------------------------------------- play/bonusround.cpp
void announceBonusRound();

// ---------------------------------------------------------------- play/bonussquares.cpp
bool levelHasBonusSquares();
void placeBonusSquares();
void drawBonusSquares();
void checkBonusSquares();

// ---------------------------------------------------------------- flow/levelend.cpp
void levelEnd();  // returns when the next level or bonus round is to be set up
void computeQuota();
void clearGrid();
void tallyBonus();

// ---------------------------------------------------------------- flow/pause.cpp
void pauseGame();
void toggleSound();
// The panel of the pause and the score board on the text page (the title page), blanked.
void blankTitlePanel();

// ---------------------------------------------------------------- flow/continue.cpp
bool continueOffer();  // true when the colour guess is won

// ---------------------------------------------------------------- flow/gameover.cpp
[[noreturn]] void askAnotherGame();

// ---------------------------------------------------------------- persist/savegame.cpp
void saveGame();
void offerSavedGame();
bool savedGameReadable(const std::string& content);  // a saved game's text the game would take

// ---------------------------------------------------------------- persist/scoreboard.cpp
void showScoreBoardDuringPlay();              // boardMode 0: back to play after a key
[[noreturn]] void showScoreBoardAfterGame();  // boardMode 1 (2 after a new entry), then askAnotherGame()
void enterInitials();
bool boardReadable(const std::string& content);  // a board file's text the game reads a board from
void scramble(std::string& text, const std::string& key);
// The key every field of the board file is scrambled with: part of the file's format.
extern const char scoreBoardKey[9];

}  // namespace tiltblox
