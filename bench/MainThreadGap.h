/*
 * Measures how late a 2 ms timer fires on the thread whose event loop drives it. Each timeout
 * compares the wall clock and the thread's CPU clock with the readings of the timeout before and
 * keeps the largest differences. start() has to take the first readings, and a stall counts only
 * once the loop runs again and delivers the next timeout.
 */
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

// The longest time the main thread's event loop left a short timer waiting: what
// a person would feel as a window that stops painting and answering.
class MainThreadGap : public QObject {
public:
    explicit MainThreadGap(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tick);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpu();
            // The interval itself is no delay: a timeout 9 ms after the last one counts as a gap
            // of 7 ms.
            m_longest = std::max(m_longest, now - m_last - qint64(tick) * 1'000'000);
            // CPU time is kept whole, without subtracting the interval, since a thread that waits
            // uses none.
            m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }

    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpu();
        m_timer.start();
    }

    double longestMs() const { return double(m_longest) / 1e6; }
    double longestBusyMs() const { return double(m_longestBusy) / 1e6; }

private:
    static qint64 threadCpu()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    static constexpr int tick = 2;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
};
