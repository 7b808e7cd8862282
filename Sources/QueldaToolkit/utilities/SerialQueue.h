#pragma once

#include <QMutex>

#include <deque>
#include <functional>

// Jobs run on the worker pool one after the other, in the order they were posted:
// a read posted after a write sees what the write did. Lives as long as the
// process once jobs have been posted.
class SerialQueue {
public:
    void post(std::function<void()> job);

private:
    void drain();

    QMutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
};
