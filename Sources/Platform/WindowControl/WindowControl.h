#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// Moving and resizing the focused window of whatever application is frontmost, in
// the coordinates of the X server's root window (origin at its top left, y growing
// downwards). Frames include the window manager's decorations. Main thread only.
namespace WindowControl {

struct Window {
    quint64 handle = 0;
    QRectF frame;
    QMarginsF decorations; // the frame's edges around the application's own area
};

class System {
public:
    virtual ~System() = default;
    // The user lets this program control the windows of other applications.
    virtual bool trusted() = 0;
    // The frontmost application's focused window; absent when there is none.
    virtual std::optional<Window> focusedWindow() = 0;
    // A refusal of the window is not reported.
    virtual void setSize(const Window& window, QSizeF frameSize) = 0;
    virtual void setPosition(const Window& window, QPointF frameTopLeft) = 0;
};

// The windows of the X server the program's own X connection reaches. Control is
// granted where that server takes made-up input (XTest): there it lets every client
// move windows and type, which is what the permission stands for.
System& x11();

} // namespace WindowControl
