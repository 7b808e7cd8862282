#include "WindowActivation.h"

#include "X11Connection.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace WindowActivation {

Way activate(Display* display, unsigned long window)
{
    if (!display || window == 0)
        return Way::none;
    // The list is short in practice; 4096 entries bound a hostile or broken one.
    const std::vector<long> supported =
        X11Connection::property(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM, 4096);
    const long active = long(XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
    if (std::find(supported.begin(), supported.end(), active) != supported.end()) {
        // A direct user action (2), as from a taskbar.
        X11Connection::sendClientMessage(display, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0, 0, 0});
        return Way::windowManager;
    }
    // A window that has gone is no reason to end the program.
    X11Connection::ErrorTrap trap(display);
    XRaiseWindow(display, window);
    // Focus goes only to a viewable window; asking for an unmapped one is an error.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return Way::direct;
}

} // namespace WindowActivation
