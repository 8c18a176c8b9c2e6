// xwindow.h - the game's window found on an X display as the X server lists it. Include it
// last: Xlib's macros would spoil names in the headers after it.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace tiltblox::test {

// The viewable window named `name` among the children of `under`, down to `depth` levels (a
// window manager puts the game's window into a frame of its own); 0 when there is none.
inline Window viewableWindowNamed(Display* x, Window under, const std::string& name, int depth = 1) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &title) && title && name == title &&
            XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (title) XFree(title);
        if (!found && depth > 1) found = viewableWindowNamed(x, children[i], name, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace tiltblox::test
