#pragma once

#include "MissionControl.h"

#include <QStringList>

#include <mutex>

// Desktop switching and the window overview, carried out through the window
// manager where an X server with an EWMH window manager runs:
//   - one desktop left or right: a _NET_CURRENT_DESKTOP request (nothing at the
//     first or last desktop, as on the desktop the profiles were written for);
//   - show the desktop: a _NET_SHOWING_DESKTOP request that toggles it.
// The overview and the front application's windows have no common request on this
// desktop. Those, and every request that no window manager could take, are kept in
// a journal (the newest 100), where the tests and a curious user can read them.
// Main thread.
class DesktopRequests final : public MissionControl {
public:
    static DesktopRequests& shared();

    void switchDesktop(int step);
    void showDesktop();
    void open(const QStringList& arguments) override;

    QStringList journal() const;

private:
    void record(const QString& request);

    mutable std::mutex m_mutex;
    QStringList m_journal;
};
