#pragma once

#include "Page.h"

#include <QObject>

#include <functional>
#include <optional>

class ScanModel;

// What the monitor's surfaces use of the application shell: the figure of junk
// that is safe to clean, the junk page's model, the way into the main window and
// quitting. The application implements it over its shared state and hands it over
// when it registers the monitor; tests pass their own. Main thread only.
class MonitorShell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Bytes of junk that is safe to clean; nothing until the first measurement ends.
    virtual std::optional<qint64> safeJunk() const = 0;
    // Starts a measurement unless the last one started less than 600 seconds ago.
    virtual void refreshJunkSummary() = 0;
    virtual ScanModel& junk() = 0;

    // Replaces the closure that brings the main window back (the one showMain calls).
    virtual void setOpenMainWindow(std::function<void()> open) = 0;
    // Switches to the page when one is given, then brings the main window forward.
    virtual void showMain(std::optional<Page> page) = 0;
    // Shows the main window, building it again when it is gone, and raises it: what
    // the closure stored by setOpenMainWindow does.
    virtual void openWindow() = 0;
    // The application's normal quit.
    virtual void quit() = 0;

signals:
    void safeJunkChanged();
};
