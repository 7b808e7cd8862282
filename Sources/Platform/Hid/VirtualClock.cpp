/*
 * Runs waiting functions out of a map ordered by due time, then by scheduling number.
 */
#include "VirtualClock.h"

void VirtualClock::after(int milliseconds, std::function<void()> fn)
{
    m_queue.emplace(std::pair{m_now + qMax(0, milliseconds), m_sequence++}, std::move(fn));
}

void VirtualClock::advance(qint64 milliseconds)
{
    const qint64 end = m_now + qMax<qint64>(0, milliseconds);
    while (!m_queue.empty() && m_queue.begin()->first.first <= end) {
        // Taken out of the map before the call, so the function can schedule others.
        auto node = m_queue.extract(m_queue.begin());
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = end;
}
