#include "DesktopRequests.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace {

// A one-item CARDINAL or WINDOW property of the root window.
std::optional<long> rootValue(Display* display, const char* name, Atom wanted = XA_CARDINAL)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, wanted, &type, &format,
                           &count, &after, &data) == Success
        && type == wanted && format == 32 && count == 1 && data)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

// True when a window manager that follows EWMH runs.
bool ewmhWindowManager(Display* display)
{
    return rootValue(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value();
}

// Asks the window manager to change a root property, as EWMH pagers do.
bool sendRootMessage(Display* display, const char* name, long value)
{
    X11Connection::ErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display);
    event.xclient.message_type = XInternAtom(display, name, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    return !trap.failed();
}

} // namespace

DesktopRequests& DesktopRequests::shared()
{
    static DesktopRequests instance;
    return instance;
}

void DesktopRequests::switchDesktop(int step)
{
    const QString request = step < 0 ? QStringLiteral("desktopLeft") : QStringLiteral("desktopRight");
    Display* display = X11Connection::display();
    if (!display)
        return record(request);
    const auto current = rootValue(display, "_NET_CURRENT_DESKTOP");
    const auto count = rootValue(display, "_NET_NUMBER_OF_DESKTOPS");
    if (!ewmhWindowManager(display) || !current || !count)
        return record(request); // no EWMH window manager
    const long target = *current + step;
    if (target < 0 || target >= *count)
        return;
    if (!sendRootMessage(display, "_NET_CURRENT_DESKTOP", target))
        record(request);
}

void DesktopRequests::showDesktop()
{
    Display* display = X11Connection::display();
    if (!display || !ewmhWindowManager(display))
        return record(QStringLiteral("showDesktop"));
    // A window manager that has not shown the desktop yet may not have set the property.
    const long showing = rootValue(display, "_NET_SHOWING_DESKTOP").value_or(0);
    if (!sendRootMessage(display, "_NET_SHOWING_DESKTOP", showing ? 0 : 1))
        record(QStringLiteral("showDesktop"));
}

void DesktopRequests::open(const QStringList& arguments)
{
    if (arguments == QStringList{QStringLiteral("1")})
        return showDesktop();
    record(arguments.isEmpty() ? QStringLiteral("missionControl")
           : arguments == QStringList{QStringLiteral("2")} ? QStringLiteral("appWindows")
                                                            : QStringLiteral("missionControl ") + arguments.join(u' '));
}

void DesktopRequests::record(const QString& request)
{
    std::lock_guard lock(m_mutex);
    m_journal.append(request);
    if (m_journal.size() > 100)
        m_journal.removeFirst();
}

QStringList DesktopRequests::journal() const
{
    std::lock_guard lock(m_mutex);
    return m_journal;
}
