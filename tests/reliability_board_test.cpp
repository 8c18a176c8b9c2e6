// reliability_board_test.cpp - board files that the readers accept must come back whole when
// the board is rewritten after a new entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "persist_testkit.h"
#include "platform/headless/headless.h"
#include "support/gametest.h"

namespace tiltblox {
namespace {

using persisttest::boardEntries;
using persisttest::boardFile;
using persisttest::readRaw;
using persisttest::writeRaw;

// A board whose scores have sixteen digits is read as it stands; the rewrite after a new
// entry must keep those entries readable rather than turn their scores into "1D+16", which
// the next reading refuses (and so drops the entries).
TEST(BoardRewrite, LongScoresThatAreReadAreWrittenBackReadable) {
    test::ScratchFolder folder;
    test::prepareGameScreen();
    const std::string best = "9999999999999999";
    writeRaw(scoreBoardFile, boardFile({{"AAA", "9", best}, {"BBB", "9", best}, {"CCC", "9", best},
                                        {"DDD", "9", best}, {"___", "0", "0"}}));
    game.boardMode = 1;
    game.score = 100;
    game.level = 2;
    game.soundOff = 1;
    std::vector<headless::ScriptKey> keys;
    for (char c : std::string("XYZx")) keys.push_back({headless::ScriptKey::When::atWait, 0, c, 0});
    headless::setKeys(keys);
    EXPECT_THROW(showScoreBoardAfterGame(), headless::Stop);  // stops at the play-again question

    const std::vector<persisttest::BoardEntry> entries = boardEntries(readRaw(scoreBoardFile));
    ASSERT_EQ(entries.size(), 5u);
    for (int rank = 0; rank < 4; ++rank) {
        const std::string& score = entries[rank].score;
        EXPECT_EQ(score.find_first_not_of("0123456789"), std::string::npos)
            << "rank " << rank + 1 << " was written with the score \"" << score << "\"";
    }
    EXPECT_EQ(entries[4].initials, "XYZ");
}

}  // namespace
}  // namespace tiltblox
