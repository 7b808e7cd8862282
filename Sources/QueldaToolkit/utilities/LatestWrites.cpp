#include "LatestWrites.h"

#include "Pools.h"

#include <QThreadPool>

LatestWrites::~LatestWrites()
{
    QMutexLocker lock(&m_mutex);
    for (Slot& slot : m_slots)
        slot.waiting = nullptr;
    while (m_running > 0)
        m_idle.wait(&m_mutex);
}

void LatestWrites::submit(const QString& target, std::function<void()> write)
{
    {
        QMutexLocker lock(&m_mutex);
        Slot& slot = m_slots[target];
        if (slot.running) {
            slot.waiting = std::move(write);
            return;
        }
        slot.running = true;
        ++m_running;
    }
    Pools::tasks().start(
        [this, target, write = std::move(write)]() mutable { drain(target, std::move(write)); });
}

void LatestWrites::drain(const QString& target, std::function<void()> write)
{
    while (write) {
        write();
        QMutexLocker lock(&m_mutex);
        Slot& slot = m_slots[target];
        write = std::move(slot.waiting);
        slot.waiting = nullptr;
        if (!write) {
            slot.running = false;
            --m_running;
            m_idle.wakeAll();
        }
    }
}
