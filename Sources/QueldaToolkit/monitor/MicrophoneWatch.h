#pragma once

#include "PrivacyMonitor.h"

#include <functional>
#include <optional>

// Whether the microphone records, asking the sound server only while one answers.
// Each question to the server starts its command-line tool, which costs far more
// than the rest of a check; once the server has refused (none runs, or its answer is
// no listing) ALSA answers alone and the server is asked again after
// `retrySeconds`. Any thread, one check at a time.
class MicrophoneWatch {
public:
    static constexpr double retrySeconds = 30;
    // Seconds on a clock that never goes back; tests pass their own.
    using Clock = std::function<double()>;

    explicit MicrophoneWatch(Clock clock = {});
    PrivacyMonitor::Microphone inUse();

private:
    Clock m_clock;
    std::optional<double> m_refusedAt;
};
