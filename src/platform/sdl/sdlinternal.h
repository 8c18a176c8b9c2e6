// sdlinternal.h - what the SDL back end's own files share: window, sound device, text screen,
// controllers and the typematic.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/window.h"

namespace tiltblox::sdl {

// ---------------------------------------------------------------- sdlbackend.cpp

// The 80 by 25 text screen as a 640 x 350 picture of colour indexes.
struct TextScreen {
    uint8_t pixels[pagePixelCount];
    uint64_t generation;  // grows whenever the picture changes
};
extern TextScreen textScreen;

// The machine's own clock in PC timer counts. It runs on while the help card stands the game
// still, when the clock the game reads (backend::nowPit) does not: frames and key repeats
// follow this one.
uint64_t machinePit();

// The typematic that the keyboard and the controllers share: the last key or controller
// direction pressed repeats until it is let go. `holder` names a controller's input, a
// number above the keyboard's keys.
void holdKey(uint32_t holder, const KeyPress& key, uint64_t now);  // goes in now, then repeats
void releaseKey(uint32_t holder);
bool keyHeldBy(uint32_t holder);
void pressOnce(const KeyPress& key);  // goes in once; whatever repeated stops

// ---------------------------------------------------------------- sdlvideo.cpp

bool videoReady();                 // SDL video started (tried once)
bool videoWindowOpen();
bool videoShowsGraphics();         // the window shows the pages (else the text screen)
bool videoCanOpenWindow();         // a window 640 x 350 or larger can be made
void videoOpen(bool graphics);     // the window, showing the pages or the text screen
void videoClose();
void videoFollowPlan(const window::Plan& plan);  // for the next window; the scaling at once
void videoHandleEvent(const SDL_Event& event);
void videoToggleFullScreen();
// When the picture changed since the last frame: true, with the time it may be shown
// (at most one frame each display refresh).
bool videoFrameWaiting(uint64_t& dueAt);
void videoPresentIfDue(uint64_t now);
bool videoFullScreen();
// The window's picture, drawn afresh (with or without what is over the picture), 0xAARRGGBB
// pixels at the size of the window's drawing area; false when there is no window.
bool videoCaptureWindow(std::vector<uint32_t>& pixels, int& width, int& height, bool overlaid);
// The picture shown now (a page or the text screen), 640 x 350 colour indexes.
const uint8_t* videoShownPicture();

// ---------------------------------------------------------------- windowmanager.cpp

// Whether a window manager runs on the window's display (true wherever that cannot be told).
bool windowManagerRuns(SDL_Window* window);

// ---------------------------------------------------------------- sdlsound.cpp

void soundOpen();                  // the audio device, or silent play when there is none
void soundClose();
void soundFollowClock(uint64_t now);  // without a device the queue runs on the clock
// While held the device sounds nothing and the queue stands still (the help card is up).
void soundHold(bool held);
// While the game's clock runs faster than the machine's the queue follows it unheard; the
// clock started again from 0 starts the silent clock with it.
void soundRace(bool racing);
void soundRestart();
void soundSetVolume(int volume);   // 0 silent .. 100 full

// ---------------------------------------------------------------- controllers.cpp

// The game-controller layer (started once): controllers plugged in before or during the
// game, several at once, each giving keys through what the game listens for.
void controllersStart();
bool controllersReady();
// Device, button and stick events; `quiet` only follows the buttons and sticks, pressing
// nothing (while the help card is up).
void controllersHandleEvent(const SDL_Event& event, uint64_t now, bool quiet);
// The repeats of the initials choice, and the end of a direction's repeat once the game
// listens for something else; the machine time when that next needs doing.
void controllersService(uint64_t now);
uint64_t controllersNextWake();
int controllerCount();
// At the initials entry with a controller connected: the character the next A types, shown
// over the picture; -1 otherwise.
int controllerPickedCharacter();
void controllersClose();

}  // namespace tiltblox::sdl
