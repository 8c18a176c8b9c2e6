// preview.h - a game in progress, drawn on the game picture the way the game draws on it,
// to judge how the picture looks when played.
#pragma once

#include "canvas.h"

namespace tiltblox::art {

void drawGameInProgress(Canvas& canvas);

// The title picture as the program shows it at start, with the intro lines typed on.
void drawTitleWithIntro(Canvas& canvas);

}  // namespace tiltblox::art
