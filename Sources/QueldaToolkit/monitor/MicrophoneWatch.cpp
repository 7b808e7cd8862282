#include "MicrophoneWatch.h"

#include <QDeadlineTimer>

namespace {

double monotonicSeconds()
{
    return double(QDeadlineTimer::current().deadlineNSecs()) / 1e9;
}

} // namespace

MicrophoneWatch::MicrophoneWatch(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

PrivacyMonitor::Microphone MicrophoneWatch::inUse()
{
    const double now = m_clock();
    if (!m_refusedAt || now - *m_refusedAt >= retrySeconds || now < *m_refusedAt) {
        if (auto server = PrivacyMonitor::soundServerMicrophone()) {
            m_refusedAt.reset();
            return *server;
        }
        m_refusedAt = now;
    }
    return PrivacyMonitor::alsaCapture();
}
