#pragma once

#include "PrivacyMonitor.h"

#include <QByteArrayView>
#include <QMutex>

#include <functional>
#include <memory>
#include <optional>

// Whether the microphone records, asking the sound server only when something
// changed. Each question to the server starts its command-line tool, which costs far
// more than the rest of a check, so while a server answers one listener
// (`pactl subscribe`) runs beside it and the server is asked again only after the
// listener reported a change of an input or of a recording stream; in between a
// check repeats the last answer. Once the server has refused (none runs, or its
// answer is no listing) ALSA answers alone and the server is asked again after
// `retrySeconds`. A listener that ended (the server went away, or the tool cannot
// listen) is started again no sooner than `retrySeconds` after the last one; until
// then every check asks the server. Any thread.
class MicrophoneWatch {
public:
    static constexpr double retrySeconds = 30;
    // Seconds on a clock that never goes back; tests pass their own.
    using Clock = std::function<double()>;

    explicit MicrophoneWatch(Clock clock = {});
    ~MicrophoneWatch();
    MicrophoneWatch(const MicrophoneWatch&) = delete;
    MicrophoneWatch& operator=(const MicrophoneWatch&) = delete;

    PrivacyMonitor::Microphone inUse();
    // Ends the listener, if one runs, for good (the application quits): later checks
    // ask the server each time.
    void stop();
    // True while a listener runs (tests).
    bool listening() const;

    // Whether one line of the listener's output reports a change that may alter the
    // answer: an event on an input ("source") or on a recording stream
    // ("source-output"). Any other line, or one that is no event line, changes nothing.
    static bool reportsInputChange(QByteArrayView line);

private:
    class Listener;
    mutable QMutex m_lock;
    Clock m_clock;
    bool m_stopped = false;
    std::optional<double> m_refusedAt;
    std::unique_ptr<Listener> m_listener;
    std::optional<double> m_listenerStartedAt;
    PrivacyMonitor::Microphone m_last;
    // Checks that ask the server although the listener reported nothing: the one
    // after it started covers what changed before it had subscribed.
    int m_unconfirmed = 0;
};
