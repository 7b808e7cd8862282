#include "X11Workspace.h"

#include "DesktopEntries.h"
#include "Roots.h"
#include "X11Connection.h"

#include <QFile>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Toolkits may give the focus to a child of the top-level window that carries the
// class; this many parents are looked at before giving up.
constexpr int maxDepth = 16;

// _NET_ACTIVE_WINDOW and _NET_WM_STATE requests from a pager or tool, which window
// managers honour as the user's own.
constexpr long toolSource = 2;
constexpr long addState = 1;
constexpr long allDesktops = 0xFFFFFFFF;

QString processName(long pid)
{
    if (pid <= 0)
        return {};
    QFile comm(Roots::system(QStringLiteral("/proc/%1/comm").arg(pid)));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace

Workspace::System& Workspace::x11()
{
    static X11Workspace workspace(&X11Connection::display);
    return workspace;
}

X11Workspace::X11Workspace(Connection connection)
    : m_connection(std::move(connection))
{
}

quint64 X11Workspace::activeWindow()
{
    Display* display = m_connection();
    if (!display)
        return 0;
    X11Connection::ErrorTrap trap(display);
    const ::Window root = DefaultRootWindow(display);
    if (X11Connection::ewmhWindowManager(display)) {
        const auto active = X11Connection::property(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() || ::Window(active.front()) == root ? 0 : quint64(active.front());
    }
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == None || focus == PointerRoot || focus == root ? 0 : quint64(focus);
}

std::optional<Workspace::App> X11Workspace::frontmostApp()
{
    const quint64 active = activeWindow();
    Display* display = m_connection();
    if (!active || !display)
        return std::nullopt;
    X11Connection::ErrorTrap trap(display);
    const ::Window root = DefaultRootWindow(display);
    ::Window window = active;
    for (int depth = 0; depth < maxDepth && window && window != root; ++depth) {
        XClassHint hint{};
        const long pidValue = [&] {
            const auto pid = X11Connection::property(display, window, "_NET_WM_PID", XA_CARDINAL);
            return pid.empty() ? 0L : pid.front();
        }();
        if (XGetClassHint(display, window, &hint)) {
            const QString instance = QString::fromLocal8Bit(hint.res_name);
            const QString windowClass = QString::fromLocal8Bit(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
            if (const auto entry = DesktopEntries::forWindowClass(windowClass, instance))
                return Workspace::App{entry->id, entry->name};
            const QString name = windowClass.isEmpty() ? processName(pidValue) : windowClass;
            return Workspace::App{windowClass.isEmpty() ? instance : windowClass, name};
        }
        if (pidValue > 0)
            return Workspace::App{{}, processName(pidValue)};
        ::Window parent = None, rootReturn = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        window = parent;
    }
    return Workspace::App{};
}

void X11Workspace::activate(quint64 window)
{
    Display* display = m_connection();
    if (!display || !window)
        return;
    if (X11Connection::ewmhWindowManager(display)) {
        X11Connection::sendClientMessage(display, window, "_NET_ACTIVE_WINDOW", {toolSource, CurrentTime, 0, 0, 0});
        return;
    }
    X11Connection::ErrorTrap trap(display);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
}

bool X11Workspace::trusted()
{
    Display* display = m_connection();
    int opcode = 0, event = 0, error = 0;
    return display && XQueryExtension(display, "XTEST", &opcode, &event, &error);
}

void X11Workspace::postPaste()
{
    Display* display = m_connection();
    if (!display || !trusted())
        return;
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    if (!control || !v)
        return;
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
}

void X11Workspace::keepOnAllDesktops(quint64 window)
{
    Display* display = m_connection();
    if (!display || !window)
        return;
    X11Connection::ErrorTrap trap(display);
    // Before the window is mapped the window manager reads the property; afterwards
    // only a request changes its state.
    const long desktop = allDesktops;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
    const long sticky = long(XInternAtom(display, "_NET_WM_STATE_STICKY", False));
    const auto states = X11Connection::property(display, window, "_NET_WM_STATE", XA_ATOM, 32);
    if (std::find(states.begin(), states.end(), sticky) == states.end())
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&sticky), 1);
    if (!X11Connection::ewmhWindowManager(display))
        return;
    X11Connection::sendClientMessage(display, window, "_NET_WM_STATE", {addState, sticky, 0, toolSource, 0});
    X11Connection::sendClientMessage(display, window, "_NET_WM_DESKTOP", {allDesktops, toolSource, 0, 0, 0});
}
