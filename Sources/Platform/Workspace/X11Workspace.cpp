/*
 * Implements the session interface with Xlib calls on a connection that is asked for anew in each
 * method, so having no server is handled per call. frontmostApp() starts from activeWindow() and
 * climbs towards the root until a window tells who owns it, then DesktopEntries turns the class
 * into a name. Activation and the all-desktops hint are passed on to their own helpers, while the
 * paste keystroke is made here.
 */
#include "X11Workspace.h"

#include "DesktopEntries.h"
#include "Roots.h"
#include "WindowActivation.h"
#include "WindowHints.h"
#include "X11Connection.h"

#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Toolkits may give the focus to a child of the top-level window that carries the
// class; this many parents are looked at before giving up.
constexpr int maxDepth = 16;

QString processName(long pid)
{
    if (pid <= 0)
        return {};
    QFile comm(Roots::system(QStringLiteral("/proc/%1/comm").arg(pid)));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends the name with a newline, which the trimming removes.
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace

Workspace::System& Workspace::x11()
{
    // Takes the function, not its result, so the connection is first asked for when a method runs.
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
        // An empty property, a zero and the root window all come out as 0, meaning no active
        // window.
        return active.empty() || ::Window(active.front()) == root ? 0 : quint64(active.front());
    }
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // None and PointerRoot are special focus values and not windows, so they must not reach
    // callers as ids.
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
    // Stops at the root, at a null parent or after maxDepth windows, whichever comes first.
    for (int depth = 0; depth < maxDepth && window && window != root; ++depth) {
        XClassHint hint{};
        // Read before the class because both branches below need it: as the name when the class is
        // empty, and as the only clue when there is no class hint.
        const long pidValue = [&] {
            const auto pid = X11Connection::property(display, window, "_NET_WM_PID", XA_CARDINAL);
            return pid.empty() ? 0L : pid.front();
        }();
        // On success Xlib has allocated both strings; they are copied into QStrings first and then
        // freed here.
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
        // A process id ends the climb even without a class. The identifier then stays empty and
        // only the name is filled.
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
    // A window is active but nothing names it: an App with empty fields, as opposed to the absent
    // value for no window.
    return Workspace::App{};
}

void X11Workspace::activate(quint64 window)
{
    WindowActivation::activate(m_connection(), window);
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
    // Keycode 0 means that no key of the current keyboard map produces the symbol. Both are
    // checked before the first event, so Control is never pressed without the V to follow.
    if (!control || !v)
        return;
    // Control has to be down around the whole press and release of V, and each press needs its
    // release, or the key would stay held for the session.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
}

void X11Workspace::keepOnAllDesktops(quint64 window)
{
    Display* display = m_connection();
    if (!display)
        return;
    // A window that has gone is no reason to end the program.
    X11Connection::ErrorTrap trap(display);
    WindowHints::stickToAllWorkspaces(display, window);
}
