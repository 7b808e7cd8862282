#include "DesktopRequests.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace {

// A one-item CARDINAL property of the root window.
std::optional<long> rootValue(Display* display, const char* name)
{
    const auto items = X11Connection::property(display, DefaultRootWindow(display), name, XA_CARDINAL);
    return items.empty() ? std::nullopt : std::optional(items.front());
}

// Asks the window manager to change a root property, as EWMH pagers do.
bool sendRootMessage(Display* display, const char* name, long value)
{
    return X11Connection::sendClientMessage(display, DefaultRootWindow(display), name, {value, CurrentTime, 0, 0, 0});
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
    if (!X11Connection::ewmhWindowManager(display) || !current || !count)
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
    if (!display || !X11Connection::ewmhWindowManager(display))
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
               : arguments == QStringList{QStringLiteral("2")}
               ? QStringLiteral("appWindows")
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
