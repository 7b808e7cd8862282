#include "DesktopRequests.h"

#include "GioSettings.h"
#include "SessionDesktop.h"
#include "X11Connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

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

DesktopRequests::DesktopRequests(std::function<QDBusConnection()> bus)
    : m_bus(std::move(bus))
{
}

DesktopRequests& DesktopRequests::shared()
{
    static DesktopRequests instance;
    return instance;
}

void DesktopRequests::setKeyPresser(KeyPresser presser)
{
    m_presser = std::move(presser);
}

int DesktopRequests::overlayKey(const QString& name)
{
    // linux/input-event-codes.h: the modifier keys GNOME lets the overlay key be.
    static const QList<QPair<QString, int>> keys = {
        {QStringLiteral("Super_L"), 125}, {QStringLiteral("Super_R"), 126},  {QStringLiteral("Alt_L"), 56},
        {QStringLiteral("Alt_R"), 100},   {QStringLiteral("Control_L"), 29}, {QStringLiteral("Control_R"), 97},
        {QStringLiteral("Shift_L"), 42},  {QStringLiteral("Shift_R"), 54},   {QStringLiteral("Meta_L"), 125},
        {QStringLiteral("Meta_R"), 126},
    };
    for (const auto& [keysym, code] : keys) {
        if (keysym == name)
            return code;
    }
    return 0;
}

int DesktopRequests::gnomeOverlayKey() const
{
    // Elsewhere (Budgie, Unity) the same key opens a menu or a launcher, not the overview.
    if (!SessionDesktop::gnomeShell())
        return 0;
    const auto name = GioSettings::get(QStringLiteral("org.gnome.mutter"), QStringLiteral("overlay-key"));
    return name ? overlayKey(name->toString()) : 0;
}

bool DesktopRequests::kwin() const
{
    if (SessionDesktop::kind() != SessionDesktop::Kind::kde)
        return false;
    const QDBusConnection bus = m_bus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")).value();
}

bool DesktopRequests::invokeKWin(const QString& shortcut)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/kwin"),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("invokeShortcut"));
    call << shortcut;
    // Not awaited: the overview opens on its own time, and the button's press is done.
    return m_bus().send(call);
}

bool DesktopRequests::available(const QStringList& arguments) const
{
    if (arguments == QStringList{QStringLiteral("1")})
        return true;
    if (arguments.isEmpty())
        return (m_presser && gnomeOverlayKey()) || kwin();
    if (arguments == QStringList{QStringLiteral("2")})
        return kwin();
    return false;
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
    if (arguments.isEmpty()) {
        if (const int key = gnomeOverlayKey(); key && m_presser && m_presser(key))
            return;
        if (kwin() && invokeKWin(QStringLiteral("Overview")))
            return;
    }
    if (arguments == QStringList{QStringLiteral("2")} && kwin() && invokeKWin(QStringLiteral("ExposeClass")))
        return;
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
