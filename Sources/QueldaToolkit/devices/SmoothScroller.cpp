#include "SmoothScroller.h"

#include "EventPoster.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <pthread.h>
#include <sys/prctl.h>

namespace {

// Halves away from zero, within a 32-bit integer.
std::int32_t roundedPixels(double value)
{
    return std::int32_t(std::clamp(std::round(value), double(INT_MIN), double(INT_MAX)));
}

} // namespace

SmoothScroller::SmoothScroller(EventPoster& poster, Ticks ticks)
    : m_poster(poster)
{
    if (ticks == Ticks::ownThread)
        m_thread = std::thread([this] { run(); });
}

SmoothScroller::~SmoothScroller()
{
    stop();
}

void SmoothScroller::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_queueMutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SmoothScroller::add(double dy, double dx, std::uint64_t flags)
{
    {
        std::lock_guard lock(m_queueMutex);
        if (m_queued < queueCapacity) {
            m_queue[m_queued++] = {dy, dx, flags};
        } else {
            // Sixty-four steps between two wake-ups of the scroller do not happen; if
            // they did, the newest ones share the last place.
            Step& last = m_queue[queueCapacity - 1];
            last = {last.dy + dy, last.dx + dx, flags};
        }
    }
    m_wake.notify_one();
}

bool SmoothScroller::takeQueued(std::unique_lock<std::mutex>& lock)
{
    Step steps[queueCapacity];
    const int count = m_queued;
    std::copy(m_queue, m_queue + count, steps);
    m_queued = 0;
    lock.unlock();
    const bool wasGliding = m_gliding;
    for (int i = 0; i < count; ++i)
        apply(steps[i]);
    lock.lock();
    return !wasGliding && m_gliding;
}

void SmoothScroller::apply(const Step& s)
{
    // A vertical turn drops the rest of the old glide; a horizontal one simply adds up.
    if ((s.dy > 0 && m_remainingY <= 0) || (s.dy < 0 && m_remainingY > 0))
        m_remainingY = 0;
    m_remainingY += s.dy * pixelsPerLine;
    m_remainingX += s.dx * pixelsPerLine;
    m_flags = s.flags;
    m_gliding = true;
}

void SmoothScroller::step()
{
    const double stepY = std::fabs(m_remainingY) < 1 ? m_remainingY : m_remainingY * share;
    const double stepX = std::fabs(m_remainingX) < 1 ? m_remainingX : m_remainingX * share;
    m_remainingY -= stepY;
    m_remainingX -= stepX;
    const std::int32_t vertical = roundedPixels(stepY);
    const std::int32_t horizontal = roundedPixels(stepX);
    if (vertical || horizontal) {
        TapEvent event = TapEvent::pixelScroll(vertical, horizontal, m_flags);
        event.setInteger(TapEvent::Field::sourceUserData, ownEventMarker);
        m_poster.post(event);
    }
    // A distance that is not a number would never shrink; it ends the glide too.
    if (!(std::fabs(m_remainingY) >= 0.5) && !(std::fabs(m_remainingX) >= 0.5)) {
        m_remainingY = 0;
        m_remainingX = 0;
        m_gliding = false;
    }
}

void SmoothScroller::tick()
{
    std::unique_lock lock(m_queueMutex);
    takeQueued(lock);
    lock.unlock();
    if (m_gliding)
        step();
}

void SmoothScroller::run()
{
    pthread_setname_np(pthread_self(), "SmoothScroller");
    // Ticks within a microsecond or so of their time, instead of the default 50.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(tickMilliseconds);
    auto next = Clock::now();
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        auto due = [&] { return m_stop || m_queued > 0; };
        if (!m_gliding)
            m_wake.wait(lock, due);
        else
            m_wake.wait_until(lock, next, due);
        if (m_stop)
            return;
        if (takeQueued(lock))
            next = Clock::now(); // a new glide's timer fires at once
        const auto now = Clock::now();
        if (m_gliding && now >= next) {
            lock.unlock();
            step();
            lock.lock();
            next += interval;
            if (next < now)
                next = now + interval; // a late tick is not made up for
        }
    }
}
