#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>

// Writes to slow hardware, run on the worker pool one at a time per target. While a
// write to a target runs, only the newest write waiting for it is kept, so a slider
// dragged across a monitor's range costs a few writes, not one per step, and the
// last value always arrives. Submitted from the main thread.
class LatestWrites {
public:
    LatestWrites() = default;
    // Drops what waits and lets the running writes end.
    ~LatestWrites();
    LatestWrites(const LatestWrites&) = delete;
    LatestWrites& operator=(const LatestWrites&) = delete;

    void submit(const QString& target, std::function<void()> write);

private:
    struct Slot {
        bool running = false;
        std::function<void()> waiting;
    };
    void drain(const QString& target, std::function<void()> write);

    QMutex m_mutex;
    QWaitCondition m_idle;
    QHash<QString, Slot> m_slots;
    int m_running = 0;
};
