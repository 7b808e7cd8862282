#pragma once

#include "Workspace.h"

#include <functional>

struct _XDisplay;

// The session on an X server. The active window is _NET_ACTIVE_WINDOW where an
// EWMH window manager runs, else the window holding the keyboard focus; the
// application is named from the window's class through its desktop entry, else by
// the class, else by the process (_NET_WM_PID). Activation asks the window manager
// (or sets the focus when none runs); the keystroke goes out through XTest.
class X11Workspace final : public Workspace::System {
public:
    using Connection = std::function<_XDisplay*()>;

    // `connection` gives the X connection to use, or nothing when there is no server.
    explicit X11Workspace(Connection connection);

    std::optional<Workspace::App> frontmostApp() override;
    quint64 activeWindow() override;
    void activate(quint64 window) override;
    bool trusted() override;
    void postPaste() override;
    void keepOnAllDesktops(quint64 window) override;

private:
    Connection m_connection;
};
