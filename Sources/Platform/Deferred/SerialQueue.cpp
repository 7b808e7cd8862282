#include "SerialQueue.h"

#include "Pools.h"

#include <QMutex>
#include <QThreadPool>

#include <deque>

struct SerialQueue::State {
    QThreadPool* pool;
    QMutex mutex;
    std::deque<std::function<void()>> jobs;
    bool running = false;

    void drain()
    {
        for (;;) {
            std::function<void()> job;
            {
                QMutexLocker lock(&mutex);
                if (jobs.empty()) {
                    running = false;
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

SerialQueue::SerialQueue(QThreadPool* pool)
    : m_state(std::make_shared<State>())
{
    m_state->pool = pool ? pool : &Pools::tasks();
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::post(std::function<void()> job)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->jobs.push_back(std::move(job));
        if (m_state->running)
            return;
        m_state->running = true;
    }
    // The drain holds the state, so jobs posted just before the queue goes still run.
    m_state->pool->start([state = m_state] { state->drain(); });
}
