// viewer.h - the keys of a viewer watching a recording in the window: space pauses, the right
// arrow runs 4 or 16 times as fast, the left arrow starts it again, Escape ends; the viewer's
// state stands over the picture only while paused or fast.
#pragma once

#include "platform/shared/pckeys.h"

namespace tiltblox::desktop {

void startViewer();  // from now on the keys are the viewer's
bool viewing();

// Thrown to the program's entry by the left arrow: it starts the watched game anew.
struct WatchAgain {};

// True for every key while viewing (the game's keys are the recording's then).
bool viewerKey(PhysicalKey key);

}  // namespace tiltblox::desktop
