#pragma once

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

} // namespace X11Connection
