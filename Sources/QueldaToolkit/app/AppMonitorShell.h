#pragma once

#include "MonitorShell.h"

class AppState;

// The monitor's way into the shell, over the application's shared state and its
// main window.
class AppMonitorShell : public MonitorShell {
    Q_OBJECT
public:
    explicit AppMonitorShell(AppState& state, QObject* parent = nullptr);

    std::optional<qint64> safeJunk() const override;
    void refreshJunkSummary() override;
    ScanModel& junk() override;
    void setOpenMainWindow(std::function<void()> open) override;
    void showMain(std::optional<Page> page) override;
    void openWindow() override;
    void quit() override;

private:
    AppState& m_state;
};
