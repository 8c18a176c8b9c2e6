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

#ifdef TILTBLOX_X11
namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

// The window a window manager names on `on` under the check property, 0 for none.
Window namedWindow(Display* display, Window on, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

}  // namespace
#endif

bool windowManagerRuns(SDL_Window* window) {
#ifdef TILTBLOX_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // A window manager names a window of its own on the root window, which names itself the
    // same way (the desktop's window manager specification); a window manager that has gone
    // leaves the name of a window that is no more, or names another.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window named = namedWindow(display, DefaultRootWindow(display), check);
    if (named == 0) return false;
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreError);
    const bool alive = namedWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return alive;
#else
    (void)window;
    return true;  // elsewhere full screen is the system's own
#endif
}

}  // namespace tiltblox::sdl
