#include "EmulatedEventTap.h"

std::shared_ptr<EventTapPort> EmulatedEventTapBackend::create(std::uint64_t mask, TapCallbacks callbacks)
{
    if (!m_creatable)
        return nullptr;
    auto port = std::make_shared<Port>(mask, callbacks);
    std::lock_guard lock(m_mutex);
    m_latest = port;
    ++m_created;
    return port;
}

std::shared_ptr<EmulatedEventTapBackend::Port> EmulatedEventTapBackend::latest() const
{
    std::lock_guard lock(m_mutex);
    return m_latest.lock();
}

std::optional<TapEvent> EmulatedEventTapBackend::deliver(TapEvent event)
{
    if (auto port = latest())
        return port->deliver(event);
    return event;
}

void EmulatedEventTapBackend::disableBySystem()
{
    if (auto port = latest())
        port->setEnabled(false);
}

bool EmulatedEventTapBackend::running() const
{
    auto port = latest();
    return port && port->running();
}

bool EmulatedEventTapBackend::enabled() const
{
    auto port = latest();
    return port && port->enabled();
}

QList<TapSource> EmulatedEventTapBackend::sources() const
{
    auto port = latest();
    return port ? port->sources() : QList<TapSource>{};
}

void EmulatedEventTapBackend::Port::run()
{
    std::unique_lock lock(m_mutex);
    m_running = true;
    m_wake.wait(lock, [this] { return m_stopped; });
    m_running = false;
}

void EmulatedEventTapBackend::Port::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}

void EmulatedEventTapBackend::Port::setSources(const QList<TapSource>& sources)
{
    std::lock_guard lock(m_mutex);
    m_sources = sources;
}

QList<TapSource> EmulatedEventTapBackend::Port::sources() const
{
    std::lock_guard lock(m_mutex);
    return m_sources;
}

std::optional<TapEvent> EmulatedEventTapBackend::Port::deliver(TapEvent event)
{
    // The system tells a tap it was disabled through the callback, whatever its mask.
    const bool disabledNotice =
        event.type() == TapEvent::tapDisabledByTimeout || event.type() == TapEvent::tapDisabledByUserInput;
    if (!disabledNotice && (!m_enabled || !(m_mask & TapEvent::maskBit(event.type()))))
        return event;
    if (m_callbacks.handle(m_callbacks.context, event.type(), event))
        return event;
    return std::nullopt;
}
