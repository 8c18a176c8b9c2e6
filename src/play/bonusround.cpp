// bonusround.cpp - earning a bonus round: the announcement on the status panel.
#include "game.h"

namespace tiltblox {

void announceBonusRound() {
    game.bonusBase += 5000;
    game.bonusPending = 1;
    drawBonusRoundMark();
    if (game.soundOff == 0) playTune("MBO1L64ABCDABCDDCAB");
    blankQuotaLine(25);  // no quota line while the round is pending
}

}  // namespace tiltblox
