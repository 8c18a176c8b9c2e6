// webinternal.h - what the web back end's own files share, and the page's functions they call.
#pragma once

#include <cstdint>

#include "platform/shared/colourmodes.h"

namespace tiltblox::web {

// ---------------------------------------------------------------- webvideo.cpp

void videoOpen();
void videoClose();
// When the picture changed since the last frame: true, with the time it may be shown.
bool videoFrameWaiting(uint64_t& dueAt);
void videoPresentIfDue(uint64_t now);
// What the canvas shows for each colour index from the next frame on.
void videoSetColours(ColourMode mode);
ColourMode videoColours();

// ---------------------------------------------------------------- websound.cpp

void soundStart(uint64_t now);
void soundService(uint64_t now);  // the queue follows the clock until the page's audio runs

// ---------------------------------------------------------------- webrecord.cpp

// Before the game: records this run, or replays the recording the page handed over to watch
// (false when that is not one: tb_watch_error says why).
bool startWebRun();
void runWroteFiles();  // the game wrote a file: what the run earned is noted and tied
void runEnded();

// ---------------------------------------------------------------- key events from the page

// One event packed into a number: kind | key << 8 | typed << 16 | modifiers << 24, with the
// key's place (PhysicalKey), the character the player's layout typed (0 for none) and the
// modifier bits (keyMod).
enum PageEvent { keyDown = 1, keyUp = 2, focusLost = 3 };

}  // namespace tiltblox::web

// ---------------------------------------------------------------- the page's side

// Each call below is answered by the page's function of the same name, without "tb_" and
// in camel case (tb_now_ms: Module.tb.nowMs); library.js is written from this list when the
// page is built. A call marked TB_WAITS lets the browser run until the page hands its answer
// to the function it gets last; a const char* reaches the page as a string.
#define TB_WAITS
extern "C" {
double tb_now_ms();                 // monotonic milliseconds, times the page's clock rate
int tb_clock_rate();                // 1 unless the page runs the clock faster (its tests)
double tb_local_ms();               // milliseconds since local midnight
TB_WAITS int tb_sleep(int ms);      // gives the browser its turn; ends early on an event
int tb_next_event();                // the next key event, packed; 0 when there is none
int tb_page_hidden();
TB_WAITS int tb_keep_files();       // the files into the browser's storage; 1 when kept
void tb_keys_wanted(int want, const char* keys, const char* colours);
void tb_text_clear();
void tb_text_print(int row, int column, const char* text);
void tb_program_ended(int status);
int tb_canvas_size();               // the canvas's pixels: width << 16 | height
void tb_present(const uint32_t* pixels, int width, int height, int firstRow, int lastRow);
int tb_audio_running();             // the page's audio plays the queue
void tb_audio_wanted();             // the queue holds sound: the audio should be running
}
