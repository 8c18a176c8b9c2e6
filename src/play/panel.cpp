// panel.cpp - the status panel: every line of it (place, colours, text form), the cube
// counter with its trophies, the next-bonus mark and the short-message line.
#include "game.h"

namespace tiltblox {

namespace {

// Where each line stands (text row and column) and its colour on the panel's blue.
struct PanelPlace {
    int row;
    int column;
    int foreground;
};
constexpr int panelBackground = 1;
constexpr PanelPlace quotaPlace{1, 53, 15};
constexpr PanelPlace blocksPlace{2, 56, 15};
constexpr PanelPlace levelPlace{3, 64, 11};
constexpr PanelPlace scorePlace{4, 64, 14};
constexpr PanelPlace bonusPointsPlace{6, 61, 3};
constexpr PanelPlace cubesPlace{10, 2, 15};
constexpr PanelPlace nextBonusPlaces[3] = {{1, 1, 15}, {2, 1, 15}, {3, 1, 14}};
constexpr PanelPlace bonusRoundPlace{5, 62, 4};  // on white
constexpr PanelPlace messagePlace{8, 2, 14};
// Five columns of 15, as fillGeometryTables lays them out.
constexpr int trophyPlaces = 75;

// Bonus points paid when the level's cube count reaches 10, 20, ... 60.
constexpr int milestoneCubes[6] = {10, 20, 30, 40, 50, 60};
constexpr int milestonePoints[6] = {150, 300, 500, 800, 1100, 1500};

// The count must be 0 or more, as the cast would turn a negative one into a huge size.
std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

void drawAt(const PanelPlace& place, const std::string& text) {
    drawTextCell(text, place.row, place.column, place.foreground, panelBackground);
}

void applySpeedRule() {
    if (game.stepDelay == 1) return;
    const int played = game.blocksPlayed;
    // The test for 0 keeps a level's first panel from counting as a multiple of 30, and the return
    // above keeps the delay from falling below 1.
    if (played > 0 && played <= 210 && played % 30 == 0) --game.stepDelay;
    if (played == 240) game.stepDelay = 1;
}

}  // namespace

// Does more than draw: it also applies the speed rule, announces the bonus round and notes when
// the quota is met, so adding or leaving out a call can change the play.
void drawStatusPanel() {
    applySpeedRule();

    // announceBonusRound raises bonusBase by 5000 and sets bonusPending, so the same score is not
    // announced twice: from a base of 5000 it fires at 10000, and the next mark is 15000.
    if (game.bonusRound == 0 && game.bonusPending == 0 && game.score >= game.bonusBase + 5000) {
        announceBonusRound();
    }

    if (game.bonusPending == 0 && game.mustGetReached == 0 && game.bonusRound == 0) {
        drawQuotaLine(game.levelPoints, 1);
    }

    // Comes after the quota line so as to wipe it once the quota is met. Bonus points count here
    // though the line shows levelPoints alone: 350 and 150 meet a quota of 500.
    if (game.levelPoints + game.bonusPoints >= game.mustGet) {
        blankQuotaLine(23);
        game.mustGetReached = 1;
    }

    drawBlocksLine(game.blocksPlayed, 1);
    drawLevelLine();
    drawScoreLine(game.score);
    drawBonusPointsLine(game.bonusPoints, 2);
    drawCubesLine();
}

// The trailing blanks cover the end of a longer text drawn here before.
void drawQuotaLine(double points, int trailingBlanks) {
    drawAt(quotaPlace, "MUST GET" + numberToText(static_cast<int>(game.mustGet)) + game.mustGetPad + " ->:" +
                           numberToText(points) + blanks(trailingBlanks));
}

void blankQuotaLine(int width) { drawAt(quotaPlace, blanks(width)); }

void drawBlocksLine(int blocks, int trailingBlanks) {
    drawAt(blocksPlace, "BLOCKS PLAYED:" + numberToText(blocks) + blanks(trailingBlanks));
}

void drawLevelLine() { drawAt(levelPlace, "LEVEL:" + numberToText(static_cast<int>(game.level)) + blanks(2)); }

void drawScoreLine(double score) { drawAt(scorePlace, "SCORE:" + numberToText(score) + blanks(3)); }

void drawBonusPointsLine(double points, int trailingBlanks) {
    drawAt(bonusPointsPlace, "BONUS POINTS:" + numberToText(points) + blanks(trailingBlanks));
}

void drawCubesLine() { drawAt(cubesPlace, "CUBES MADE:" + numberToText(static_cast<int>(game.cubesMade)) + blanks(1)); }

void drawBonusRoundMark() {
    drawTextCell("*BONUS ROUND*", bonusRoundPlace.row, bonusRoundPlace.column, bonusRoundPlace.foreground, 15);
}

void blankBonusRoundMark() { drawAt(bonusRoundPlace, blanks(13)); }

void showPanelMessage(const std::string& text) { drawAt(messagePlace, text); }

void blankPanelMessage(int width) { drawAt(messagePlace, blanks(width)); }

void countCube() {
    ++game.trophyColour;
    ++game.trophyIndex;
    // The 76th cube since the level began starts over at place 1. levelSetUp sets trophyIndex and
    // trophyColour to 0, so a level's seventh cube gets place 7 and colour 2.
    if (game.trophyIndex == trophyPlaces + 1) game.trophyIndex = 1;

    ++game.cubesMade;
    for (int m = 0; m < 6; ++m) {
        // The count rises by one at a time, so a test for equality pays a milestone just as it is
        // reached.
        if (game.cubesMade != milestoneCubes[m]) continue;
        game.bonusPoints += milestonePoints[m];
        if (game.soundOff == 0) playTune("MBO2L32ABCABCABCABC");
    }

    drawSprite(tables.trophyX[game.trophyIndex], tables.trophyY[game.trophyIndex],
               sprites.heldSprites[game.trophyColour]);
    // Reset after the drawing, so that colour 5 is still used.
    if (game.trophyColour == 5) game.trophyColour = 0;
}

void clearTrophies() {
    for (int i = 1; i <= trophyPlaces; i++) drawSprite(tables.trophyX[i], tables.trophyY[i], sprites.catcherSprite);
}

void drawNextBonus() {
    drawAt(nextBonusPlaces[0], "NEXT");
    drawAt(nextBonusPlaces[1], "BONUS");
    std::string text;
    const double next = game.bonusBase + 5000;
    // Keeps the text to five characters: a base of 90000 shows 95000, but a base of 95000 would
    // need six for 100000 and shows question marks.
    if (next < 99999) {
        text = numberToText(next);
        STRIP(text);
    } else {
        text = "?????";
    }
    drawAt(nextBonusPlaces[2], text);
}

}  // namespace tiltblox
