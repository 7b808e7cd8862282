#pragma once

#include "FakeRunningApps.h"
#include "MonitorShell.h"
#include "ScanModel.h"
#include "SystemMonitor.h"

#include <QWidget>

#include <memory>

// A live monitor the test feeds by hand: its sampler reads nothing, and readings
// are applied as the cycle would apply them.
struct MonitorFeed {
    class Silent : public Sampler {
    public:
        Snapshot snapshot(bool) override { return {}; }
    };

    explicit MonitorFeed(quint64 memoryTotal = 16ull << 30)
        : monitor(std::make_shared<Silent>(), std::make_shared<FakeRunningApps>(), memoryTotal)
    {
    }

    // Applies a reading with the given figures (everything else neutral).
    void apply(const std::function<void(Sampler::Snapshot&)>& set)
    {
        Sampler::Snapshot s;
        s.diskTotal = 1;
        set(s);
        monitor.apply(s);
    }

    // Applies a reading that carries `count` regular applications named "App 1", …,
    // the first using the most memory.
    void applyApps(int count, quint64 largest = 1ull << 30)
    {
        Sampler::Snapshot s;
        QList<Sampler::Process> processes;
        QList<RunningApp> running;
        for (int i = 1; i <= count; ++i) {
            processes.append({1000 + i, 1000 + i, largest / quint64(i)});
            running.append(RunningApp{1000 + i, QStringLiteral("App %1").arg(i), {}, RunningApp::Policy::Regular, {}});
        }
        s.processes = processes;
        monitor.apply(s, running);
    }

    SystemMonitor monitor;
};

// The shell as the application gives it, recording what it was asked: showMain
// sets the page and calls the stored closure, as the application's state does.
class FakeShell : public MonitorShell {
public:
    FakeShell()
        : m_junk(false, [](const ScanModel::Reporter&) { return QList<CleanItem>(); })
    {
    }

    std::optional<qint64> safeJunk() const override { return junkBytes; }
    void refreshJunkSummary() override { ++summaries; }
    ScanModel& junk() override { return m_junk; }
    void setOpenMainWindow(std::function<void()> open) override { openMainWindow = std::move(open); }
    void showMain(std::optional<Page> p) override
    {
        if (p)
            page = *p;
        ++shown;
        if (const auto open = openMainWindow)
            open();
    }
    void openWindow() override
    {
        ++opened;
        if (mainWindow) {
            mainWindow->show();
            mainWindow->raise();
        }
    }
    void quit() override { ++quits; }

    void setSafeJunk(std::optional<qint64> bytes)
    {
        junkBytes = bytes;
        emit safeJunkChanged();
    }

    std::optional<qint64> junkBytes;
    std::function<void()> openMainWindow;
    Page page = Page::home;
    QWidget* mainWindow = nullptr;
    int summaries = 0;
    int shown = 0;
    int opened = 0;
    int quits = 0;

private:
    ScanModel m_junk;
};
