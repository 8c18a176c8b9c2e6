// silentsound.h - the sound queue played on the clock, unheard, where no device pulls it (no
// sound device, a browser before its audio may start): the game keeps its pace all the same.
#pragma once

#include <cstdint>

namespace tiltblox {

struct SilentSound {
    uint64_t lastPull = 0;  // the clock when the queue last moved on
};

// The queue moves on from `now`.
void silentSoundFrom(SilentSound& silent, uint64_t now);
// The queue moves on by what it would have sounded since the last time.
void silentSoundFollow(SilentSound& silent, uint64_t now);

}  // namespace tiltblox
