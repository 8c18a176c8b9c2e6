// play_testing.h - small helpers of the play-field tests: bin cells, screen text, sprites, tunes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game.h"
#include "screen_check.h"
#include "platform/platform_internal.h"
#include "support/gametest.h"

namespace tiltblox::playtest {

// The play field of level one as its start leaves it (quota 550, the first step delay, sound
// on, nothing played yet), in a scratch folder that holds the pictures.
class LevelOneTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::prepareGameScreen();
        game.level = 1;
        game.mustGet = 550;
        game.mustGetPad = " ";
        game.stepDelay = 9;
        game.soundOff = 0;
        clearSoundLog();
    }

    test::ScratchFolder folder;
};

// The colours of the five block kinds, in sprite order.
inline const int blockColours[6] = {0, 4, 9, 2, 13, 14};

inline int cellColour(int column, int row) {
    return readPixel(tables.binX[column] + 5, tables.binY[row] + 5);
}

inline int sideFaceColour(int row) { return readPixel(242, tables.sideFaceY[row]); }

// Puts a cell as the game shows it: 15 empty, 7 obstacle, 1 wall, or a block colour.
inline void putCell(int column, int row, int colour) {
    const int x = tables.binX[column];
    const int y = tables.binY[row];
    if (colour == 15) {
        drawSprite(x, y, sprites.cellSprites[6]);
    } else if (colour == 7) {
        drawSprite(x, y, sprites.cellSprites[7]);
    } else if (colour == 1) {
        floodFill(x + 5, y + 5, 1, 7);
    } else {
        for (int k = 1; k <= 5; ++k) {
            if (blockColours[k] == colour) drawSprite(x, y, sprites.cellSprites[k]);
        }
    }
}

// Reads back text drawn in fg on bg at a text cell of page 0; a cell that shows no
// character in exactly these colours reads as '#'.
inline std::string screenText(int row, int column, int length, int fg, int bg) {
    const uint8_t* page = pagePixels(0);
    std::string text;
    for (int n = 0; n < length; ++n) {
        const int x0 = (column - 1 + n) * 8;
        const int y0 = (row - 1) * 14;
        char found = '#';
        for (int pass = 0; pass < 2 && found == '#'; ++pass) {
            for (int ch = (pass == 0 ? 32 : 0); ch < (pass == 0 ? 127 : 256); ++ch) {
                bool same = true;
                for (int r = 0; r < 14 && same; ++r) {
                    for (int k = 0; k < 8 && same; ++k) {
                        const bool on = (font8x14[ch][r] & (0x80u >> k)) != 0;
                        same = page[(y0 + r) * screenWidth + x0 + k] == (on ? fg : bg);
                    }
                }
                if (same) {
                    found = static_cast<char>(ch);
                    break;
                }
            }
        }
        text += found;
    }
    return text;
}

// The text at a cell, as long as the text expected there.
inline std::string screenTextLike(int row, int column, int fg, int bg, const std::string& expected) {
    return screenText(row, column, static_cast<int>(expected.size()), fg, bg);
}

// The colour most pixels of a rectangle show.
inline int dominantColour(int x, int y, int width, int height) {
    int counts[16] = {};
    for (int r = 0; r < height; ++r) {
        for (int k = 0; k < width; ++k) {
            const int colour = readPixel(x + k, y + r);
            if (colour >= 0) ++counts[colour];
        }
    }
    return static_cast<int>(std::max_element(counts, counts + 16) - counts);
}

// The frequencies of the tones in the sound log, in the order they sounded.
inline std::vector<int> loggedTones() {
    std::vector<int> tones;
    for (const SoundLogEntry& entry : soundLog()) {
        if (entry.kind == SoundKind::tone) tones.push_back(entry.frequency);
    }
    return tones;
}

inline int loggedBells() {
    int bells = 0;
    for (const SoundLogEntry& entry : soundLog()) {
        if (entry.kind == SoundKind::bell) ++bells;
    }
    return bells;
}

// How many times a tune's notes occur, one after another, without overlapping.
inline int tuneCount(const std::vector<int>& tones, const std::vector<int>& tune) {
    int count = 0;
    for (size_t i = 0; i + tune.size() <= tones.size();) {
        if (std::equal(tune.begin(), tune.end(), tones.begin() + static_cast<long>(i))) {
            ++count;
            i += tune.size();
        } else {
            ++i;
        }
    }
    return count;
}

// The notes of the game's jingles (octave 1: C 131 D 147 E 165 F 175 G 196 A 220 B 247;
// octave 2: C 262 A 440 B 494).
inline const std::vector<int> cubeTune = {220, 247, 131, 147};
inline const std::vector<int> milestoneTune = {440, 494, 262, 440, 494, 262,
                                               440, 494, 262, 440, 494, 262};
inline const std::vector<int> bonusRoundTune = {220, 247, 131, 147, 220, 247,
                                                131, 147, 147, 131, 220, 247};
inline const std::vector<int> squarePlacedTune = {131, 147, 165, 175, 131, 147, 165, 175};
inline std::vector<int> squarePaidTune() {  // C to B three times, then C to G
    std::vector<int> tune;
    for (int n = 0; n < 3; ++n) tune.insert(tune.end(), {131, 147, 165, 175, 196, 220, 247});
    tune.insert(tune.end(), {131, 147, 165, 175, 196});
    return tune;
}

// Lets queued jingles sound to their end so that the log holds them.
inline void letSoundPlayOut() { waitTicks(60); }

}  // namespace tiltblox::playtest
