#pragma once

#include <array>
#include <vector>

typedef struct _XDisplay Display;

// The program's own Xlib connection to the X server named by $DISPLAY, for the few
// window-manager requests and device properties the stand-ins use. Main thread only.
namespace X11Connection {

// The open connection, or nothing when no X server is reachable. A failed attempt
// is not repeated for a minute, so a display that does not answer never stalls the
// caller more than once in a while.
Display* display();

// Catches the protocol errors of the requests made while it lives (a device that
// went away, a window manager that refuses), instead of Xlib's default of ending the
// process. Syncs with the server when it ends.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers; true when any request failed.
    bool failed();

private:
    Display* m_display;
    int (*m_previous)(Display*, void*);
};

// The 32-bit items of a window property of the given type, at most `limit` of them;
// empty when the property is absent, of another type or another format.
std::vector<long> property(Display* display, unsigned long window, const char* name, unsigned long type,
                           long limit = 1);

// True when a window manager that follows EWMH runs.
bool ewmhWindowManager(Display* display);

// Asks the window manager for a change of `window` (the root window for desktop
// requests), as EWMH pagers do: a client message sent to the root window. False
// when the server refused it.
bool sendClientMessage(Display* display, unsigned long window, const char* name, const std::array<long, 5>& data);

} // namespace X11Connection
