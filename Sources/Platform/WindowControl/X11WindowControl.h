#pragma once

#include "WindowControl.h"

struct _XDisplay;

// Window control over EWMH: the focused window is _NET_ACTIVE_WINDOW, its frame is
// its geometry grown by _NET_FRAME_EXTENTS, and changes are _NET_MOVERESIZE_WINDOW
// requests to the window manager, or plain moves and resizes when none runs.
class X11WindowControl final : public WindowControl::System {
public:
    using Connection = std::function<_XDisplay*()>;

    // `connection` gives the X connection to use, or nothing when there is no server.
    explicit X11WindowControl(Connection connection);

    bool trusted() override;
    std::optional<WindowControl::Window> focusedWindow() override;
    void setSize(const WindowControl::Window& window, QSizeF frameSize) override;
    void setPosition(const WindowControl::Window& window, QPointF frameTopLeft) override;

private:
    void restoreFromMaximized(_XDisplay* display, unsigned long window);

    Connection m_connection;
};
