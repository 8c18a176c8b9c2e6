// padbuttons.h - what a game controller's buttons mean, for every back end that has
// controllers: the key a button gives for what the game listens for at that moment.
#pragma once

#include <string>

#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"

namespace tiltblox {

// The buttons of a controller in the standard layout (the order is the browser's).
enum class PadButton { a, b, x, y, leftShoulder, rightShoulder, back, start, up, down, left, right, count };

// The key a button gives: a key place, and for a letter the upper-case letter it types
// (Shift held); key unknown for none. The initials entry picks characters its own way.
struct PadKey {
    PhysicalKey key = PhysicalKey::unknown;
    char letter = 0;
};

// During play the d-pad is the arrow keys, A the space bar, Start P and Back Q. Where any key
// is asked for every button answers Enter (Back S, so that a game can be saved at the
// next-level prompt). Where one of a set of letters is asked for, each face button gives its
// answer to that question: A yes / load / green, B no / don't load / red, X erase / blue,
// Y yellow (and never yes), the right shoulder the fifth colour.
PadKey padKey(PadButton button, KeyWant want, const std::string& letters);

}  // namespace tiltblox
