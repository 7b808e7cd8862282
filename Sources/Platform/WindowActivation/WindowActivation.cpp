#include "WindowActivation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace WindowActivation {

namespace {

// Whether the window manager lists the atom in _NET_SUPPORTED on the root window.
bool supported(Display* display, Atom atom)
{
    const Atom netSupported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (netSupported == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    // The list is short in practice; 4096 entries bound a hostile or broken one.
    if (XGetWindowProperty(display, DefaultRootWindow(display), netSupported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &rest, &data)
            != Success
        || !data) {
        return false;
    }
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == atom;
    }
    XFree(data);
    return found;
}

} // namespace

Way activate(Display* display, unsigned long window)
{
    if (!display || window == 0)
        return Way::none;
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    if (supported(display, active)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a direct user action, as from a taskbar
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
        return Way::windowManager;
    }
    XRaiseWindow(display, window);
    // Focus goes only to a viewable window; asking for an unmapped one is an error.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    return Way::direct;
}

} // namespace WindowActivation
