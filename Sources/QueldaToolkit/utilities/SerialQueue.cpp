#include "SerialQueue.h"

#include <QThreadPool>

void SerialQueue::post(std::function<void()> job)
{
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_running)
            return;
        m_running = true;
    }
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void SerialQueue::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            QMutexLocker lock(&m_mutex);
            if (m_jobs.empty()) {
                m_running = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
