// framepacing.h - at most one frame each display refresh: when the next may be shown.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace tiltblox {

struct FramePacing {
    uint64_t lastPresent = 0;  // the clock at the last frame
    bool presentedOnce = false;
    uint64_t framePit = backend::pitHz / 60;  // one display refresh
};

// When the next frame may be shown: at once before the first.
inline uint64_t nextFrameAt(const FramePacing& pacing) {
    return pacing.presentedOnce ? pacing.lastPresent + pacing.framePit : 0;
}

inline void framePresented(FramePacing& pacing, uint64_t now) {
    pacing.presentedOnce = true;
    pacing.lastPresent = now;
}

// The display refreshes `hz` times a second (60 when it does not say).
inline void displayRefreshes(FramePacing& pacing, int hz) {
    pacing.framePit = backend::pitHz / static_cast<uint64_t>(hz > 0 ? hz : 60);
}

}  // namespace tiltblox
