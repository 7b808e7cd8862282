#include "MouseEventTap.h"

#include "DesktopRequests.h"
#include "DeviceSnapshot.h"
#include "EvdevEventTap.h"
#include "InputTrust.h"
#include "MissionControl.h"
#include "UinputEventPoster.h"

#include <QSocketNotifier>

#include <cmath>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The key codes of the combinations the actions post.
constexpr std::int64_t leftBracketKey = 33;
constexpr std::int64_t rightBracketKey = 30;
constexpr std::int64_t leftArrowKey = 123;
constexpr std::int64_t rightArrowKey = 124;

bool fitsInt64(double value)
{
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

std::uint64_t buttonBit(std::int64_t button)
{
    return button >= 0 && button < 64 ? std::uint64_t(1) << button : 0;
}

} // namespace

MouseEventTap& MouseEventTap::shared()
{
    static EvdevEventTapBackend backend;
    static UinputEventPoster poster(DesktopRequests::shared());
    static MouseEventTap* instance = new MouseEventTap(
        {&backend, &poster, &DesktopRequests::shared(), &DeviceSnapshot::shared(), InputTrust::accessibility});
    return *instance;
}

MouseEventTap::MouseEventTap(Environment environment)
    : m_env(std::move(environment))
    , m_smooth(*m_env.poster, m_env.scrollerTicks)
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd >= 0) {
        m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
        QObject::connect(m_wakeNotifier.get(), &QSocketNotifier::activated, m_wakeNotifier.get(), [this] {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
            runActions();
        });
    }
}

MouseEventTap::~MouseEventTap()
{
    stop();
    m_wakeNotifier.reset();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void MouseEventTap::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_tap) {
            m_tap->setEnabled(false);
            m_tap->stop();
        }
        m_tap.reset();
        m_runLoop.reset();
    }
    for (TapThread& t : m_threads)
        t.thread.join();
    m_threads.clear();
    m_smooth.stop();
}

void MouseEventTap::sync()
{
    const bool needed = m_env.snapshot->anyEnabled();
    const bool trusted = needed && m_env.trusted && m_env.trusted();
    std::lock_guard lock(m_lock);
    if (needed && trusted) {
        if (!m_tap)
            start();
        return;
    }
    if (m_tap) {
        m_tap->setEnabled(false);
        if (m_runLoop)
            m_runLoop->stop();
        m_tap.reset();
        m_runLoop.reset();
    }
}

void MouseEventTap::setSources(const QList<TapSource>& sources)
{
    std::lock_guard lock(m_lock);
    if (sources == m_sources)
        return;
    m_sources = sources;
    if (m_tap)
        m_tap->setSources(m_sources);
}

bool MouseEventTap::running() const
{
    std::lock_guard lock(m_lock);
    return m_tap != nullptr;
}

void MouseEventTap::start()
{
    TapCallbacks callbacks;
    callbacks.context = this;
    callbacks.handle = [](void* self, std::uint32_t type, TapEvent& event) {
        return static_cast<MouseEventTap*>(self)->handle(type, event);
    };
    callbacks.sourceActive = [](void* self, const QString& id) {
        static_cast<MouseEventTap*>(self)->m_env.snapshot->markActive(id);
    };
    auto port = m_env.backend->create(eventMask, callbacks);
    if (!port)
        return; // tried again at the next sync
    m_tap = port;
    port->setSources(m_sources);
    // Threads of earlier taps that have ended are joined here; one still ending
    // (taking its devices down) is left to finish.
    std::erase_if(m_threads, [](TapThread& t) {
        if (!*t.done)
            return false;
        t.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_threads.push_back({std::thread([this, port, done] {
                             threadBody(port);
                             *done = true;
                         }),
                         done});
}

void MouseEventTap::threadBody(const std::shared_ptr<EventTapPort>& port)
{
    pthread_setname_np(pthread_self(), "MouseEventTap");
    {
        std::lock_guard lock(m_lock);
        if (m_tap != port)
            return; // a stop came first
        m_runLoop = port;
    }
    m_env.poster->prepare();
    port->setEnabled(true);
    port->run();
}

bool MouseEventTap::handle(std::uint32_t type, TapEvent& event)
{
    using Field = TapEvent::Field;
    if (type == TapEvent::tapDisabledByTimeout || type == TapEvent::tapDisabledByUserInput) {
        std::lock_guard lock(m_lock);
        if (m_tap)
            m_tap->setEnabled(true);
        return true;
    }
    if (event.integer(Field::sourceUserData) == ownEventMarker)
        return true;

    // A release follows its press, whatever profile governs now (or none): a press
    // that was swallowed must not leave the button down for the applications.
    if (type == TapEvent::otherMouseUp) {
        const std::uint64_t bit = buttonBit(event.integer(Field::mouseButtonNumber));
        std::lock_guard lock(m_lock);
        const bool swallowed = m_swallowed & bit;
        m_swallowed &= ~bit;
        return !swallowed;
    }

    const std::optional<MouseProfile> profile = m_env.snapshot->activeProfile();
    if (!profile)
        return true;

    if (type == TapEvent::otherMouseDown) {
        const std::int64_t button = event.integer(Field::mouseButtonNumber);
        const ButtonAction action = button == 2 ? profile->middle
            : button == 3                       ? profile->back
            : button == 4                       ? profile->forward
                                                : ButtonAction::none;
        if (action == ButtonAction::none)
            return true;
        bool wake;
        {
            std::lock_guard lock(m_lock);
            m_swallowed |= buttonBit(button);
            wake = m_actionCount == 0;
            if (m_actionCount < actionCapacity)
                m_actions[m_actionCount++] = action;
        }
        if (wake && m_wakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        }
        return false;
    }

    if (type == TapEvent::scrollWheel) {
        if (event.integer(Field::scrollIsContinuous) != 0)
            return true;
        double dy = event.real(Field::scrollFixedDelta1);
        double dx = event.real(Field::scrollFixedDelta2);
        if (profile->reverseScroll) {
            dy = -dy;
            dx = -dx;
        }
        dy *= profile->scrollSpeed;
        dx *= profile->scrollSpeed;
        // A distance no wheel can produce passes as it came; the point deltas are the
        // largest of the rewritten fields.
        const double pointY = std::round(dy * 10);
        const double pointX = std::round(dx * 10);
        if (!std::isfinite(dy) || !std::isfinite(dx) || !fitsInt64(pointY) || !fitsInt64(pointX))
            return true;
        if (profile->smoothScroll) {
            m_smooth.add(dy, dx, event.flags());
            return false;
        }
        event.setReal(Field::scrollFixedDelta1, dy);
        event.setReal(Field::scrollFixedDelta2, dx);
        event.setInteger(Field::scrollLineDelta1, std::int64_t(std::round(dy)));
        event.setInteger(Field::scrollLineDelta2, std::int64_t(std::round(dx)));
        event.setInteger(Field::scrollPointDelta1, std::int64_t(pointY));
        event.setInteger(Field::scrollPointDelta2, std::int64_t(pointX));
        return true;
    }
    return true;
}

void MouseEventTap::runActions()
{
    ButtonAction actions[actionCapacity];
    int count;
    {
        std::lock_guard lock(m_lock);
        count = m_actionCount;
        std::copy(m_actions, m_actions + count, actions);
        m_actionCount = 0;
    }
    for (int i = 0; i < count; ++i)
        perform(actions[i]);
}

void MouseEventTap::perform(ButtonAction action)
{
    switch (action) {
    case ButtonAction::none: break;
    case ButtonAction::back: key(leftBracketKey, TapEvent::commandFlag); break;
    case ButtonAction::forward: key(rightBracketKey, TapEvent::commandFlag); break;
    case ButtonAction::missionControl: m_env.missionControl->open({}); break;
    case ButtonAction::appWindows: m_env.missionControl->open({QStringLiteral("2")}); break;
    case ButtonAction::showDesktop: m_env.missionControl->open({QStringLiteral("1")}); break;
    case ButtonAction::desktopLeft: key(leftArrowKey, TapEvent::controlFlag); break;
    case ButtonAction::desktopRight: key(rightArrowKey, TapEvent::controlFlag); break;
    }
}

void MouseEventTap::key(std::int64_t code, std::uint64_t flags)
{
    for (const std::uint32_t type : {std::uint32_t(TapEvent::keyDown), std::uint32_t(TapEvent::keyUp)}) {
        TapEvent event = TapEvent::key(type, code, flags);
        event.setInteger(TapEvent::Field::sourceUserData, ownEventMarker);
        m_env.poster->post(event);
    }
}
