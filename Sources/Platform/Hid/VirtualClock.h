#pragma once

#include "TimerSource.h"

#include <map>
#include <utility>

// A timer source whose time moves only when told to: the tests' clock. Functions run
// in the order they fall due, those due at the same moment in the order they were
// scheduled.
class VirtualClock final : public TimerSource {
public:
    void after(int milliseconds, std::function<void()> fn) override;

    // Milliseconds since the clock was made.
    qint64 now() const { return m_now; }
    // Moves time forward, running every function that falls due on the way, also
    // those scheduled by a function that ran.
    void advance(qint64 milliseconds);
    // Runs what is due now without moving time.
    void settle() { advance(0); }
    // Functions still waiting.
    std::size_t pending() const { return m_queue.size(); }

private:
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_queue;
};
