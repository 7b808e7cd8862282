#pragma once

#include "RunningAppList.h"

#include <QMutex>
#include <QStringList>

// A fixed list of running applications for tests.
class FakeRunningApps : public RunningAppList {
public:
    explicit FakeRunningApps(QList<RunningApp> apps = {})
        : apps(std::move(apps))
    {
    }

    // One background application per executable, named as the machine's provider
    // would place it: its bundle when the executable lies in one.
    static QList<RunningApp> fromExecutables(const QStringList& executables)
    {
        QList<RunningApp> apps;
        for (const QString& exe : executables) {
            const QString bundle = bundleOf(exe);
            apps.append(RunningApp{
                qint32(apps.size() + 1), {}, bundle.isEmpty() ? exe : bundle, RunningApp::Policy::Prohibited, {}});
        }
        return apps;
    }

    QList<RunningApp> list() override { return apps; }
    // Records the request instead of reaching a process; callers may be on any thread.
    bool terminate(qint32 pid, quint64) override
    {
        QMutexLocker locker(&m_mutex);
        m_terminated.append(pid);
        return true;
    }
    QList<qint32> terminated() const
    {
        QMutexLocker locker(&m_mutex);
        return m_terminated;
    }

    QList<RunningApp> apps;

private:
    mutable QMutex m_mutex;
    QList<qint32> m_terminated;
};
