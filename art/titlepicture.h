// titlepicture.h - the title picture: the TILTBLOX logo over a tilted ramp of blocks, with
// plain panels for the intro lines, the saved-game offer and the score board.
#pragma once

#include "canvas.h"

namespace tiltblox::art {

void drawTitlePicture(Canvas& canvas);

}  // namespace tiltblox::art
