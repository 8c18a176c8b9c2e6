// screenshot.h - F12: the page and the window as PNG files.
#pragma once

#include <string>

namespace tiltblox::desktop {

// The shown page as a 640 x 350 PNG and the window's picture at its size, into the player's
// pictures folder, named by the date and time; the notice says where.
void takeScreenshots();
// The folder they go to: $XDG_PICTURES_DIR, the pictures folder of the player's user-dirs,
// else the home folder.
std::string picturesFolder();

}  // namespace tiltblox::desktop
