#include "WindowHints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace WindowHints {

namespace {

constexpr long allDesktops = 0xFFFFFFFF;

void ask(Display* display, Window window, Atom type, long a, long b, long c)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

void stickToAllWorkspaces(Display* display, unsigned long window)
{
    if (!display || window == 0)
        return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    XWindowAttributes attributes{};
    const bool mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
    if (mapped) {
        ask(display, window, state, 1 /* add */, long(sticky), 0);
        ask(display, window, desktop, allDesktops, 0, 0);
    } else {
        // The window manager reads these when the window is mapped; Qt adds its own
        // states to the list rather than replacing it.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, rest = 0;
        unsigned char* data = nullptr;
        bool present = false;
        if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &rest, &data)
                == Success && data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && format == 32; ++i)
                present = present || atoms[i] == sticky;
        }
        if (data)
            XFree(data);
        if (!present)
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&sticky), 1);
        const long all = allDesktops;
        XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&all), 1);
    }
    XFlush(display);
}

bool compositing(Display* display)
{
    if (!display)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

} // namespace WindowHints
