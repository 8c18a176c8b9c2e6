// savegame.cpp - the saved game: the checkpoint written between levels and offered at start.
#include <cmath>
#include <cstddef>
#include <string>

#include "game.h"

namespace tiltblox {

namespace {

// A saved game is three short lines; anything bigger was not written by the game.
constexpr size_t savedGameFileLimit = 4096;
// The game resumes after the saved level with the quota 50 x level + 550, held in 16 bits:
// up to level 644 (a quota of 32750) it fits, beyond it the quota would wrap.
constexpr int highestSavedLevel = (32767 - 550) / 50;
static_assert(50 * highestSavedLevel + 550 <= 32767 && 50 * (highestSavedLevel + 1) + 550 > 32767);
constexpr size_t longestSavedScore = 15;  // digits; far beyond any score a game can reach
constexpr double bonusRoundStep = 5000;

// One line of the file as the game writes it: blanks, the digits of a whole number that is
// not negative, blanks. Anything else (a sign, a point, letters, no digits) is refused.
bool readSavedNumber(const std::string& line, size_t longest, double& value) {
    size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t first = pos;
    value = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        value = value * 10 + (line[pos] - '0');
        ++pos;
    }
    size_t digits = pos - first;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return digits > 0 && digits <= longest && pos == line.size();
}

// The saved game's text read into the three values; false when it is cut short or holds
// anything the game cannot have written. Nothing is changed then.
bool savedGameText(const std::string& content, int16_t& level, double& score, double& bonusBase) {
    if (content.size() > savedGameFileLimit) return false;
    std::string lines[3];
    size_t pos = 0;
    for (std::string& line : lines) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) return false;  // a line without its line end: cut short
        line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
    }

    double savedLevel = 0;
    double savedScore = 0;
    double savedBase = 0;
    if (!readSavedNumber(lines[0], 4, savedLevel) || savedLevel > highestSavedLevel) return false;
    if (!readSavedNumber(lines[1], longestSavedScore, savedScore)) return false;
    if (!readSavedNumber(lines[2], longestSavedScore, savedBase)) return false;
    if (std::fmod(savedBase, bonusRoundStep) != 0) return false;

    level = static_cast<int16_t>(savedLevel);
    score = savedScore;
    bonusBase = savedBase;
    return true;
}

// Reads the saved game into the three values; false when the file is unreadable or its text
// is not one the game wrote.
bool readSavedGame(int16_t& level, double& score, double& bonusBase) {
    std::string content;
    if (!readFileLimited(savedGameFile, content, savedGameFileLimit)) return false;
    return savedGameText(content, level, score, bonusBase);
}

}  // namespace

bool savedGameReadable(const std::string& content) {
    int16_t level = 0;
    double score = 0;
    double bonusBase = 0;
    return savedGameText(content, level, score, bonusBase);
}

void saveGame() {
    std::string content = fileNumber(game.level) + lineEnd + fileNumber(game.score) + lineEnd +
                          fileNumber(game.bonusBase) + lineEnd;

    // A checkpoint that the next start would refuse is not written over the one there is; what
    // stands at the name is a saved game the game wrote when it reads as one.
    int16_t oldLevel = 0;
    double oldScore = 0;
    double oldBase = 0;
    const bool savedGameThere = readSavedGame(oldLevel, oldScore, oldBase);
    if (game.level < 0 || game.level > highestSavedLevel || !writeFileSafely(savedGameFile, content, savedGameThere)) {
        // No confirmation for a save that did not happen: say so and go back to the prompt.
        showPanelMessage("SAVE FAILED");
        waitSeconds(2);
        blankPanelMessage(11);
        waitSeconds(1);
        return;
    }

    for (int k = 1; k <= 3; ++k) {
        showPanelMessage("SAVED!!");
        waitTicks(10);
        blankPanelMessage(7);
        waitTicks(4);
    }
    if (game.soundOff == 0) playTone(300, 0.5);
    waitSeconds(1);
}

void offerSavedGame() {
    drawTextCell("  YOU HAVE A SAVED GAME", 15, 2, 14, 1);
    drawTextCell("  DO YOU WANT TO LOAD IT?", 16, 2, 14, 1);
    drawTextCell("   <L>OAD    <D>ONT LOAD ", 18, 2, 11, 1);
    drawTextCell("         <E>RASE         ", 19, 2, 11, 1);

    std::string answer = waitKeyFromSet("LldDeE");
    if (answer == "E") {
        deleteFile(savedGameFile);
    } else if (answer == "L") {
        // A file the game cannot have written loads nothing: a fresh game starts and the
        // file stays as it is, so the player can still erase it at the next start.
        int16_t level = 0;
        double score = 0;
        double bonusBase = 0;
        if (readSavedGame(level, score, bonusBase)) {
            game.level = level;
            game.score = score;
            game.bonusBase = bonusBase;
        }
    }

    drawTextCell(std::string(23, ' '), 15, 2, 1, 1);
    drawTextCell(std::string(25, ' '), 16, 2, 1, 1);
    drawTextCell(std::string(25, ' '), 18, 2, 1, 1);
    drawTextCell(std::string(25, ' '), 19, 2, 1, 1);
}

}  // namespace tiltblox
