#pragma once

typedef struct _XDisplay Display;

// Making a window the active one, as the user asked for it: a window manager that
// announces _NET_ACTIVE_WINDOW gets the request a taskbar sends when the user picks
// a window (EWMH source indication 2), which focus-stealing prevention honours;
// under a window manager without it, or none, the window is raised and given the
// input focus directly. The display is the caller's connection, so the request
// follows the caller's own requests (a window just shown is mapped first).
namespace WindowActivation {

enum class Way {
    none,          // no display or no window
    windowManager, // _NET_ACTIVE_WINDOW sent to the root window
    direct,        // raised and focused without a window manager's help
};

Way activate(Display* display, unsigned long window);

} // namespace WindowActivation
