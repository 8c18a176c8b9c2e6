// silentsound.cpp - the sound queue moved on by the clock alone.
#include "platform/shared/silentsound.h"

#include "platform/backend.h"
#include "platform/platform_internal.h"

namespace tiltblox {

void silentSoundFrom(SilentSound& silent, uint64_t now) { silent.lastPull = now; }

void silentSoundFollow(SilentSound& silent, uint64_t now) {
    if (now <= silent.lastPull) return;
    constexpr int maxSpans = 64;
    SoundSpan spans[maxSpans];
    soundPull(static_cast<double>(now - silent.lastPull) * soundUnitsPerSecond / backend::pitHz, spans, maxSpans);
    silent.lastPull = now;
}

}  // namespace tiltblox
