// lanes.cpp - which lanes are full, read from the screen, and the search for a lane that
// is not.
#include "game.h"

namespace tiltblox {

namespace {

// How many random lanes a search draws before it settles for the next open lane to the
// right of the last one drawn. With the clock standing still between two re-seeds every
// draw gives the same lane, so a search must not rely on the draws alone to end.
constexpr int laneDrawLimit = 1000;

// The first lane that is not flagged full, counting on from `lane` round to lane 1; 0 when
// every lane is.
int16_t nextOpenLane(int16_t lane) {
    const int start = lane >= 1 && lane <= 10 ? lane : 1;
    for (int k = 0; k < 10; k++) {
        const int16_t candidate = static_cast<int16_t>((start - 1 + k) % 10 + 1);
        if (game.laneFull[candidate] != 1) return candidate;
    }
    return 0;
}

}  // namespace

void updateLaneFull() {
    for (int16_t& flag : game.laneFull) flag = 0;
    int full = 0;
    for (int i = 1; i <= 10; ++i) {
        const bool taken = readPixel(tables.chuteX[i][4], tables.chuteY[i][4]) != 15;
        game.laneFull[i] = taken ? 1 : 0;
        if (taken) ++full;
    }
    if (full == 10) game.levelOver = 1;
}

bool allLanesFlaggedFull() { return nextOpenLane(1) == 0; }

int16_t openLaneFrom(int16_t lane) {
    if (allLanesFlaggedFull()) return 0;
    for (int draws = 0; game.laneFull[lane] == 1; ++draws) {
        if (draws == laneDrawLimit) return nextOpenLane(lane);
        reseedFromClock();
        lane = static_cast<int16_t>(randomUpTo(10));
    }
    return lane;
}

}  // namespace tiltblox
