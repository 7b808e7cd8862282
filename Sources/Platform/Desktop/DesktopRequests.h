#pragma once

#include "MissionControl.h"

#include <QDBusConnection>
#include <QStringList>

#include <functional>
#include <mutex>

// Desktop switching and the window overview, carried out by the running desktop:
//   - one desktop left or right: a _NET_CURRENT_DESKTOP request of an EWMH window
//     manager under X (nothing at the first or last desktop, as on the desktop the
//     profiles were written for);
//   - show the desktop: a _NET_SHOWING_DESKTOP request that toggles it;
//   - the overview: GNOME's overlay key (org.gnome.mutter overlay-key, Super by
//     default) pressed through the event tap's own input device; on KDE Plasma
//     KWin's "Overview" shortcut over D-Bus;
//   - the front application's windows: KWin's "ExposeClass"; GNOME has none.
// What the desktop cannot take is available() false, and kept in a journal (the
// newest 100) where the tests and a curious user can read it. Main thread.
class DesktopRequests final : public MissionControl {
public:
    // Presses and releases one Linux key through the event tap's device; false
    // when there is no such device.
    using KeyPresser = std::function<bool(int key)>;

    // `bus` gives the session bus (tests give a private one).
    explicit DesktopRequests(std::function<QDBusConnection()> bus = &QDBusConnection::sessionBus);
    static DesktopRequests& shared();

    void switchDesktop(int step);
    void showDesktop();
    void open(const QStringList& arguments) override;
    bool available(const QStringList& arguments) const override;
    void setKeyPresser(KeyPresser presser);

    // The Linux key of GNOME's overlay key name ("Super_L"); 0 for none or another.
    static int overlayKey(const QString& name);

    QStringList journal() const;

private:
    void record(const QString& request);
    int gnomeOverlayKey() const;
    bool kwin() const;
    bool invokeKWin(const QString& shortcut);

    std::function<QDBusConnection()> m_bus;
    KeyPresser m_presser;
    mutable std::mutex m_mutex;
    QStringList m_journal;
};
