/*
 * Tells the window manager or compositor about a window, by a message once the window is mapped
 * and by properties on the window before that. Each function works on the caller's connection,
 * gives up on a null display and keeps no state between calls. The two that change a window end
 * with a flush, so their requests leave at once and no answer is awaited.
 */
#include "WindowHints.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>

namespace WindowHints {

namespace {

// Xlib takes 32-bit property data as an array of long, even where long has 64 bits, so the value
// is kept in that type.
constexpr long allDesktops = 0xFFFFFFFF;

} // namespace

void stickToAllWorkspaces(Display* display, unsigned long window)
{
    if (!display || window == 0)
        return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    XWindowAttributes attributes{};
    // A failed query counts as not mapped. A window that is mapped under an unmapped parent
    // (IsUnviewable) counts as mapped.
    const bool mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
    if (mapped) {
        // Add (1) the state; the source is a normal application (1).
        X11Connection::sendClientMessage(display, window, "_NET_WM_STATE", {1, long(sticky), 0, 1, 0});
        X11Connection::sendClientMessage(display, window, "_NET_WM_DESKTOP", {allDesktops, 1, 0, 0, 0});
    } else {
        // The window manager reads these when the window is mapped; Qt adds its own
        // states to the list rather than replacing it.
        const std::vector<long> states = X11Connection::property(display, window, "_NET_WM_STATE", XA_ATOM, 64);
        // Appending does not look for duplicates, so without this test a second call before
        // mapping would list the state twice.
        if (std::find(states.begin(), states.end(), long(sticky)) == states.end())
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&sticky), 1);
        const long all = allDesktops;
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&all), 1);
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

void requestBlurBehind(Display* display, unsigned long window)
{
    if (!display || !window)
        return;
    const Atom region = XInternAtom(display, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
    XChangeProperty(display, window, region, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
    XFlush(display);
}

} // namespace WindowHints
