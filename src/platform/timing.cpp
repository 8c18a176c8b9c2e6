// timing.cpp - waits counted in timer ticks of 1193182 / 65536 Hz.
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

uint32_t tickCount() {
    return capture::tickRead(static_cast<uint32_t>(backend::nowPit() / backend::pitCountsPerTick));
}

// Waits until the tick count has changed n times: the first change may come at any moment,
// so the wait lasts between n - 1 and n tick periods.
void waitTicks(int n) {
    if (n <= 0) return;
    uint64_t currentTick = backend::nowPit() / backend::pitCountsPerTick;
    backend::waitUntilPit((currentTick + static_cast<uint64_t>(n)) * backend::pitCountsPerTick);
}

// The game counts 18 ticks to the second.
void waitSeconds(int n) {
    if (n <= 0) return;
    waitTicks(18 * n);
}

}  // namespace tiltblox
