// sdlinternal.h - what the SDL back end's own files share: window, sound device, text screen.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

namespace tiltblox::sdl {

// ---------------------------------------------------------------- sdlbackend.cpp

// The 80 by 25 text screen as a 640 x 350 picture of colour indexes.
struct TextScreen {
    uint8_t pixels[pagePixelCount];
    uint64_t generation;  // grows whenever the picture changes
};
extern TextScreen textScreen;

// ---------------------------------------------------------------- sdlvideo.cpp

bool videoReady();                 // SDL video started (tried once)
bool videoWindowOpen();
bool videoShowsGraphics();         // the window shows the pages (else the text screen)
bool videoCanOpenWindow();         // a window 640 x 350 or larger can be made
void videoOpen(bool graphics);     // the window, showing the pages or the text screen
void videoClose();
void videoHandleEvent(const SDL_Event& event);
void videoToggleFullScreen();
// When the picture changed since the last frame: true, with the time it may be shown
// (at most one frame each display refresh).
bool videoFrameWaiting(uint64_t& dueAt);
void videoPresentIfDue(uint64_t now);

// ---------------------------------------------------------------- sdlsound.cpp

void soundOpen();                  // the audio device, or silent play when there is none
void soundClose();
void soundFollowClock(uint64_t now);  // without a device the queue runs on the clock

}  // namespace tiltblox::sdl
