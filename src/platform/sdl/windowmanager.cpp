// windowmanager.cpp - whether a window manager runs on the window's display. Full screen on
// the desktop is a request to the window manager; on an X display without one nobody grants
// it, and the window makes itself cover the screen instead.
#include <SDL.h>

#include "platform/sdl/sdlinternal.h"

#ifdef TILTBLOX_X11
#include <SDL_syswm.h>
// Last, since Xlib's macros would spoil names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tiltblox::sdl {

bool windowManagerRuns(SDL_Window* window) {
#ifdef TILTBLOX_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // A window manager names its own window on the root window (the desktop's window
    // manager specification); with none running the property is not there.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
#else
    (void)window;
    return true;  // elsewhere full screen is the system's own
#endif
}

}  // namespace tiltblox::sdl
