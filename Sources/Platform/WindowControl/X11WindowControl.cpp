#include "X11WindowControl.h"

#include "X11Connection.h"

#include <QtMath>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace {

// _NET_MOVERESIZE_WINDOW: the gravity whose reference point is the frame's top
// left, the flags of the fields given, and the source of a pager or tool, so the
// window manager treats it as the user's own request.
constexpr long northWestGravity = 1;
constexpr long xFlag = 1 << 8, yFlag = 1 << 9, widthFlag = 1 << 10, heightFlag = 1 << 11;
constexpr long toolSource = 2 << 12;

bool hasAtom(const std::vector<long>& atoms, Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && std::find(atoms.begin(), atoms.end(), long(atom)) != atoms.end();
}

// Frame extents beyond this are taken for garbage and ignored.
constexpr long maxExtent = 4096;

} // namespace

X11WindowControl::X11WindowControl(Connection connection)
    : m_connection(std::move(connection))
{
}

bool X11WindowControl::trusted()
{
    Display* display = m_connection();
    int opcode = 0, event = 0, error = 0;
    return display && XQueryExtension(display, "XTEST", &opcode, &event, &error);
}

std::optional<WindowControl::Window> X11WindowControl::focusedWindow()
{
    Display* display = m_connection();
    if (!display)
        return std::nullopt;
    X11Connection::ErrorTrap trap(display);
    const ::Window root = DefaultRootWindow(display);
    const auto active = X11Connection::property(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active.front() == 0 || ::Window(active.front()) == root)
        return std::nullopt;
    const ::Window window = ::Window(active.front());
    // The desktop and the panels take focus on some desktops, but they are not
    // application windows.
    const auto types = X11Connection::property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16);
    if (hasAtom(types, display, "_NET_WM_WINDOW_TYPE_DESKTOP") || hasAtom(types, display, "_NET_WM_WINDOW_TYPE_DOCK"))
        return std::nullopt;
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(display, window, &attributes)
        || !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) || trap.failed())
        return std::nullopt;
    QMarginsF decorations;
    // Without a window manager nothing draws a frame, whatever a stale property says.
    if (X11Connection::ewmhWindowManager(display)) {
        const auto extents = X11Connection::property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
        if (extents.size() == 4
            && std::all_of(extents.begin(), extents.end(), [](long e) { return e >= 0 && e <= maxExtent; }))
            decorations = QMarginsF(extents[0], extents[2], extents[1], extents[3]);
    }
    // The window's own X border belongs to its frame too (window managers usually
    // take it away from the windows they frame).
    const qreal border = attributes.border_width;
    decorations += QMarginsF(border, border, border, border);
    const QRectF inner(x, y, attributes.width, attributes.height);
    return WindowControl::Window{quint64(window), inner + decorations, decorations};
}

void X11WindowControl::restoreFromMaximized(Display* display, unsigned long window)
{
    // A window manager keeps a maximised window where it is; the state is taken off
    // first, as a user dragging the window would.
    const auto state = X11Connection::property(display, window, "_NET_WM_STATE", XA_ATOM, 32);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    if (hasAtom(state, display, "_NET_WM_STATE_MAXIMIZED_VERT")
        || hasAtom(state, display, "_NET_WM_STATE_MAXIMIZED_HORZ"))
        X11Connection::sendClientMessage(display, window, "_NET_WM_STATE", {0, long(vertical), long(horizontal), 2, 0});
}

void X11WindowControl::setSize(const WindowControl::Window& window, QSizeF frameSize)
{
    Display* display = m_connection();
    if (!display)
        return;
    const QMarginsF& d = window.decorations;
    const long width = std::max(1L, long(qRound(frameSize.width() - d.left() - d.right())));
    const long height = std::max(1L, long(qRound(frameSize.height() - d.top() - d.bottom())));
    if (X11Connection::ewmhWindowManager(display)) {
        restoreFromMaximized(display, window.handle);
        X11Connection::sendClientMessage(display, window.handle, "_NET_MOVERESIZE_WINDOW",
                                         {northWestGravity | widthFlag | heightFlag | toolSource, 0, 0, width, height});
        return;
    }
    X11Connection::ErrorTrap trap(display);
    XResizeWindow(display, window.handle, unsigned(width), unsigned(height));
}

void X11WindowControl::setPosition(const WindowControl::Window& window, QPointF frameTopLeft)
{
    Display* display = m_connection();
    if (!display)
        return;
    const long x = qRound(frameTopLeft.x());
    const long y = qRound(frameTopLeft.y());
    if (X11Connection::ewmhWindowManager(display)) {
        restoreFromMaximized(display, window.handle);
        X11Connection::sendClientMessage(display, window.handle, "_NET_MOVERESIZE_WINDOW",
                                         {northWestGravity | xFlag | yFlag | toolSource, x, y, 0, 0});
        return;
    }
    // Without a window manager the frame is the window with its border, whose outer
    // corner a move places.
    X11Connection::ErrorTrap trap(display);
    XMoveWindow(display, window.handle, int(x), int(y));
}

namespace WindowControl {

System& x11()
{
    static X11WindowControl control(&X11Connection::display);
    return control;
}

} // namespace WindowControl
