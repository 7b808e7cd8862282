#pragma once

#include "EventTap.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// A tap over an event stream the tests make: deliver() hands an event to the newest
// tap as the session would, and tells what reached the applications.
class EmulatedEventTapBackend final : public EventTapBackend {
public:
    class Port;

    std::shared_ptr<EventTapPort> create(std::uint64_t mask, TapCallbacks callbacks) override;

    // When false, create() fails, as it does without the right to tap.
    void setCreatable(bool creatable) { m_creatable = creatable; }
    int created() const { return m_created; }

    // The event applications receive: passed (possibly rewritten) by the tap, or
    // unchanged when no enabled tap runs; nothing when the tap swallowed it.
    std::optional<TapEvent> deliver(TapEvent event);
    // Disables the newest tap as the system does when a callback took too long.
    void disableBySystem();
    // True while the newest tap's thread is inside run().
    bool running() const;
    bool enabled() const;
    QList<TapSource> sources() const;

private:
    std::shared_ptr<Port> latest() const;

    mutable std::mutex m_mutex;
    std::weak_ptr<Port> m_latest;
    std::atomic<bool> m_creatable = true;
    std::atomic<int> m_created = 0;
};

class EmulatedEventTapBackend::Port final : public EventTapPort {
public:
    Port(std::uint64_t mask, TapCallbacks callbacks)
        : m_mask(mask)
        , m_callbacks(callbacks)
    {
    }

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool enabled() const override { return m_enabled; }
    void run() override;
    void stop() override;
    void setSources(const QList<TapSource>& sources) override;

    bool running() const { return m_running; }
    QList<TapSource> sources() const;
    std::optional<TapEvent> deliver(TapEvent event);

private:
    const std::uint64_t m_mask;
    const TapCallbacks m_callbacks;
    std::atomic<bool> m_enabled = false;
    std::atomic<bool> m_running = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    QList<TapSource> m_sources;
};
