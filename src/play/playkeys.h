// playkeys.h - the letters the game acts on during play, in either case. The page's touch
// buttons offer them in this order.
#pragma once

namespace tiltblox::playKeys {

constexpr char pause = 'P';
constexpr char sound = 'S';
constexpr char scores = 'C';
constexpr char quit = 'Q';

}  // namespace tiltblox::playKeys
