// bonusround.cpp - earning a bonus round: the announcement on the status panel.
#include <string>

#include "game.h"

namespace tiltblox {

void announceBonusRound() {
    game.bonusBase += 5000;
    game.bonusPending = 1;
    drawTextCell("*BONUS ROUND*", 5, 62, 4, 15);
    if (game.soundOff == 0) playTune("MBO1L64ABCDABCDDCAB");
    drawTextCell(std::string(25, ' '), 1, 53, 1, 1);  // no quota line while the round is pending
}

}  // namespace tiltblox
