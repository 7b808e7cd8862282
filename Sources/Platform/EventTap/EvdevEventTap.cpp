/*
 * Runs one poll loop over an eventfd and the event nodes of the chosen mice, and forwards each
 * mouse's frames through its uinput copy. Other threads only set flags or leave a new source list,
 * and wake the loop through the eventfd when it must act; opening, grabbing, reading and closing
 * nodes happen on the thread inside run(). Each turn of the loop applies the latest list, waits,
 * reads what arrived, then tries to grab mice that are still free. After the grab, drain() gathers
 * events up to a report marker and processFrame() asks the callback what may pass.
 */
#include "EvdevEventTap.h"

#include "InputTrust.h"
#include "UinputDevice.h"
#include "WheelUnits.h"

#include <linux/uinput.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// Rounds up, so a partly used last long still gets its storage: with 64-bit longs, 16 bits need
// (16 + 63) / 64 = 1 long and 65 bits need 2.
constexpr std::size_t bitsToLongs(std::size_t bits)
{
    return (bits + 8 * sizeof(long) - 1) / (8 * sizeof(long));
}

// The kernel fills its bit arrays as longs, so the index depends on the size of long: with 64
// bits, BTN_LEFT (272) is bit 16 of element 4.
bool testBit(const unsigned long* bits, int n)
{
    return (bits[std::size_t(n) / (8 * sizeof(long))] >> (std::size_t(n) % (8 * sizeof(long)))) & 1;
}

// The buttons other than left and right that reach the callback, numbered as the
// event system numbers them: the kernel's button codes follow the buttons' HID
// numbers from BTN_LEFT, so BTN_MIDDLE is 2, BTN_SIDE (the rear side button) 3 and
// BTN_EXTRA (the front one) 4.
constexpr int firstTappedButton = BTN_MIDDLE;
constexpr int lastTappedButton = BTN_LEFT + 7;

// A copy of the mouse behind fd, with the wheel axes added so rewritten scrolling
// can always be sent.
std::unique_ptr<UinputDevice> copyOf(int fd)
{
    UinputDevice::Capabilities caps;
    char name[UINPUT_MAX_NAME_SIZE] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends the name when
    // the kernel cuts it.
    if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0 || ::ioctl(fd, EVIOCGID, &caps.id) < 0)
        return nullptr;
    caps.name = name;
    // All four arrays start zeroed, so a query that fails just leaves that kind of event out of
    // the copy.
    unsigned long keys[bitsToLongs(KEY_CNT)] = {};
    unsigned long rels[bitsToLongs(REL_CNT)] = {};
    unsigned long mscs[bitsToLongs(MSC_CNT)] = {};
    unsigned long abss[bitsToLongs(ABS_CNT)] = {};
    ::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys);
    ::ioctl(fd, EVIOCGBIT(EV_REL, sizeof rels), rels);
    ::ioctl(fd, EVIOCGBIT(EV_MSC, sizeof mscs), mscs);
    ::ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abss), abss);
    for (int code = 0; code < KEY_CNT; ++code) {
        if (testBit(keys, code))
            caps.codes.emplace_back(EV_KEY, code);
    }
    for (int code = 0; code < REL_CNT; ++code) {
        if (testBit(rels, code) || code == REL_WHEEL || code == REL_HWHEEL || code == REL_WHEEL_HI_RES
            || code == REL_HWHEEL_HI_RES)
            caps.codes.emplace_back(EV_REL, code);
    }
    for (int code = 0; code < MSC_CNT; ++code) {
        if (testBit(mscs, code))
            caps.codes.emplace_back(EV_MSC, code);
    }
    for (int code = 0; code < ABS_CNT; ++code) {
        input_absinfo info{};
        // An axis is copied only when its range can be read too, which keeps absCodes and absInfo
        // the same length and matched by index.
        if (testBit(abss, code) && ::ioctl(fd, EVIOCGABS(code), &info) == 0) {
            caps.absCodes.push_back(code);
            caps.absInfo.push_back(info);
        }
    }
    return UinputDevice::create(caps);
}

// Checks the codes from BTN_MISC up to, not including, BTN_JOYSTICK, which takes in the mouse
// buttons. When the state cannot be read, it counts as no button down, so the grab is not put off
// for ever.
bool anyButtonDown(int fd)
{
    unsigned long state[bitsToLongs(KEY_CNT)] = {};
    if (::ioctl(fd, EVIOCGKEY(sizeof state), state) < 0)
        return false;
    for (int code = BTN_MISC; code < BTN_JOYSTICK; ++code) {
        if (testBit(state, code))
            return true;
    }
    return false;
}

// An eventfd takes exactly eight bytes and adds them to its counter. Several wakes before the loop
// reads therefore merge into one, and a wake sent before poll() starts is not lost.
void wake(int fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

class EvdevTapPort final : public EventTapPort {
public:
    EvdevTapPort(std::uint64_t mask, TapCallbacks callbacks, int wakeFd)
        : m_mask(mask)
        , m_callbacks(callbacks)
        , m_wake(wakeFd)
    {
    }
    ~EvdevTapPort() override { ::close(m_wake); }

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool enabled() const override { return m_enabled; }

    void stop() override
    {
        // The flag must be set before the wake; otherwise the loop could wake, find it still false
        // and go back to waiting. It is not reset, so a stopped port cannot be run again.
        m_stopped = true;
        wake(m_wake);
    }

    void setSources(const QList<TapSource>& sources) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_wanted = sources;
            m_changed = true;
        }
        wake(m_wake);
    }

    void run() override;

private:
    struct Source {
        QString deviceId;
        QString node;
        int fd = -1;
        bool grabbed = false;
        bool dropping = false; // the kernel dropped events: skip to the next frame
        std::unique_ptr<UinputDevice> copy;
        // Four places fewer than the output frame, because processFrame() may append up to four
        // wheel events to what it copies from here.
        input_event frame[UinputDevice::frameCapacity - 4];
        std::size_t frameSize = 0;
        // Vertical and horizontal state that WheelUnits::frame() takes with each call. It belongs
        // to the source, so two mice do not mix theirs.
        int carry[2] = {};

        // Runs before the copy member is destroyed, so the desktop can read the real mouse again
        // before its copy disappears.
        ~Source()
        {
            if (fd >= 0) {
                if (grabbed)
                    ::ioctl(fd, EVIOCGRAB, 0);
                ::close(fd);
            }
        }
    };

    void reconcile();
    void tryGrab(Source& source);
    // Reads what the node holds; false when the device is gone.
    bool drain(Source& source);
    void processFrame(Source& source);
    bool deliver(std::uint32_t type, TapEvent& event);

    const std::uint64_t m_mask;
    const TapCallbacks m_callbacks;
    const int m_wake;
    std::atomic<bool> m_enabled = false;
    std::atomic<bool> m_stopped = false;
    // Guards m_wanted and m_changed, the only members that are shared between threads without
    // being atomic or constant.
    std::mutex m_mutex;
    QList<TapSource> m_wanted;
    bool m_changed = false;
    // The tap thread's own.
    std::vector<std::unique_ptr<Source>> m_sources;
};

void EvdevTapPort::run()
{
    std::vector<pollfd> fds;
    while (!m_stopped) {
        reconcile();
        // Entry 0 is the eventfd and entry i belongs to m_sources[i - 1]. This holds through the
        // whole turn because only reconcile() adds or removes sources. Closed sources keep their
        // entry, as poll() ignores negative descriptors.
        fds.assign(1, pollfd{m_wake, POLLIN, 0});
        bool waiting = false;
        for (const auto& source : m_sources) {
            fds.push_back(pollfd{source->fd, POLLIN, 0});
            waiting = waiting || (source->fd >= 0 && !source->grabbed);
        }
        // A mouse waiting for its buttons to come up is looked at again shortly even
        // when it sends nothing.
        if (::poll(fds.data(), nfds_t(fds.size()), waiting ? 50 : -1) < 0 && errno != EINTR)
            break;
        // After an interrupted poll() the revents are still the zeros they were built with, so
        // nothing is read in that turn.
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading sets the counter back to zero; without it the next poll() would return at
            // once, again and again.
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            Source& source = *m_sources[i - 1];
            if (source.fd < 0)
                continue;
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) {
                if (!drain(source)) {
                    ::close(source.fd); // unplugged: the copy goes with it
                    source.fd = -1;
                    source.grabbed = false;
                    source.copy.reset();
                    continue;
                }
            }
            // Comes after drain(), so that events the desktop has already read from the free mouse
            // are thrown away and not sent a second time through the copy.
            if (!source.grabbed)
                tryGrab(source);
        }
    }
    // Ends the grabs as soon as the loop does, even if someone still holds the port.
    m_sources.clear();
}

void EvdevTapPort::reconcile()
{
    QList<TapSource> wanted;
    {
        std::lock_guard lock(m_mutex);
        if (!m_changed)
            return;
        m_changed = false;
        // Works on a copy taken under the lock, so setSources() never has to wait while nodes are
        // opened or closed.
        wanted = m_wanted;
    }
    auto isWanted = [&](const Source& s) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&](const TapSource& t) { return t.deviceId == s.deviceId && t.nodes.contains(s.node); });
    };
    // Sources that are still wanted stay untouched, with their grab, copy and half-read frame;
    // only the others are released.
    std::erase_if(m_sources, [&](const auto& s) { return !isWanted(*s); });
    for (const TapSource& t : wanted) {
        for (const QString& node : t.nodes) {
            const bool have =
                std::any_of(m_sources.begin(), m_sources.end(), [&](const auto& s) { return s->node == node; });
            if (have)
                continue;
            auto source = std::make_unique<Source>();
            source->deviceId = t.deviceId;
            source->node = node;
            // A node that cannot be opened stays in the list, closed, until the
            // sources change again.
            source->fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_sources.push_back(std::move(source));
        }
    }
}

void EvdevTapPort::tryGrab(Source& source)
{
    if (anyButtonDown(source.fd))
        return;
    // The copy is made before the grab, so a mouse is never taken from the desktop without a
    // device to send its events through.
    source.copy = copyOf(source.fd);
    if (source.copy && ::ioctl(source.fd, EVIOCGRAB, 1) == 0) {
        source.grabbed = true;
        source.frameSize = 0;
        return;
    }
    // Another program holds the mouse, or no copy can be made: leave it alone.
    source.copy.reset();
    ::close(source.fd);
    source.fd = -1;
}

// Reads until the node is empty, which the non-blocking open reports as EAGAIN. Any other error
// except EINTR, or an end of file, counts as an unplugged device.
bool EvdevTapPort::drain(Source& source)
{
    input_event events[64];
    for (;;) {
        const ssize_t n = ::read(source.fd, events, sizeof events);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        if (n == 0)
            return false;
        if (!source.grabbed)
            continue; // the desktop reads these itself until the grab
        for (std::size_t i = 0; i < std::size_t(n) / sizeof(input_event); ++i) {
            const input_event& e = events[i];
            // The kernel puts this marker where its buffer overflowed. The events gathered so far
            // and those up to the next report are parts of broken frames, so both are discarded.
            if (e.type == EV_SYN && e.code == SYN_DROPPED) {
                source.dropping = true;
                source.frameSize = 0;
            } else if (e.type == EV_SYN && e.code == SYN_REPORT) {
                if (!source.dropping)
                    processFrame(source);
                source.dropping = false;
                source.frameSize = 0;
            } else if (!source.dropping) {
                // A frame longer than the buffer goes out in pieces: the 77th event first sends
                // the 76 before it as a frame of their own.
                if (source.frameSize == std::size(source.frame)) {
                    processFrame(source);
                    source.frameSize = 0;
                }
                source.frame[source.frameSize++] = e;
            }
        }
    }
}

// A disabled tap, or a type outside the mask, lets the event pass unchanged. The mouse therefore
// keeps working through its copy while the tap is off.
bool EvdevTapPort::deliver(std::uint32_t type, TapEvent& event)
{
    if (!m_enabled || !(m_mask & TapEvent::maskBit(type)))
        return true;
    return m_callbacks.handle(m_callbacks.context, type, event);
}

// Buttons are judged one by one and keep their place among the other events. Wheel events are
// taken out, summed into a single callback for both axes, and appended at the end.
void EvdevTapPort::processFrame(Source& source)
{
    if (source.frameSize == 0)
        return;
    if (m_callbacks.sourceActive)
        m_callbacks.sourceActive(m_callbacks.context, source.deviceId);

    input_event out[UinputDevice::frameCapacity];
    std::size_t n = 0;
    long long hiRes[2] = {};
    long long notches[2] = {};
    bool hasHiRes[2] = {};
    bool wheel = false;
    for (std::size_t i = 0; i < source.frameSize; ++i) {
        const input_event& e = source.frame[i];
        if (e.type == EV_REL
            && (e.code == REL_WHEEL || e.code == REL_HWHEEL || e.code == REL_WHEEL_HI_RES
                || e.code == REL_HWHEEL_HI_RES)) {
            const int axis = e.code == REL_WHEEL || e.code == REL_WHEEL_HI_RES ? 0 : 1;
            if (e.code == REL_WHEEL_HI_RES || e.code == REL_HWHEEL_HI_RES) {
                // Mice with fine scrolling report the same motion in both units, so the two sums
                // are kept apart and the notches are used only when no fine value came. Adding
                // them would double the scroll.
                hiRes[axis] += e.value;
                hasHiRes[axis] = true;
            } else {
                notches[axis] += e.value;
            }
            wheel = true;
            continue;
        }
        // Only presses (1) and releases (0) are offered to the callback; an autorepeat (2) is
        // copied as it stands.
        if (e.type == EV_KEY && e.code >= firstTappedButton && e.code <= lastTappedButton
            && (e.value == 0 || e.value == 1)) {
            const std::uint32_t type = e.value ? TapEvent::otherMouseDown : TapEvent::otherMouseUp;
            TapEvent button = TapEvent::button(type, e.code - BTN_LEFT);
            if (deliver(type, button))
                out[n++] = e;
            continue;
        }
        out[n++] = e;
    }
    if (wheel) {
        // Lines on the vertical axis; a positive horizontal value goes left.
        const double dy = hasHiRes[0] ? double(hiRes[0]) / WheelUnits::perNotch : double(notches[0]);
        // The kernel counts right as positive, so REL_HWHEEL +1 becomes dx = -1.0; the minus sign
        // before the second units() call below turns it back.
        const double dx = -(hasHiRes[1] ? double(hiRes[1]) / WheelUnits::perNotch : double(notches[1]));
        TapEvent event = TapEvent::wheel(dy, dx);
        if (deliver(TapEvent::scrollWheel, event)) {
            auto units = [](double lines) {
                // The callback may have written any number, and llround() has no defined result
                // for one out of range. Infinite or NaN values become 0 and the rest stay within a
                // billion units.
                return std::isfinite(lines) ? std::llround(std::clamp(lines * WheelUnits::perNotch, -1e9, 1e9)) : 0;
            };
            n += WheelUnits::frame(units(event.real(TapEvent::Field::scrollFixedDelta1)),
                                   -units(event.real(TapEvent::Field::scrollFixedDelta2)), source.carry, out + n);
        }
    }
    // A frame whose events were all swallowed is not sent at all, not even as an empty report.
    if (n && source.copy)
        source.copy->send(out, n);
}

} // namespace

std::shared_ptr<EventTapPort> EvdevEventTapBackend::create(std::uint64_t mask, TapCallbacks callbacks)
{
    if (!InputTrust::accessibility())
        return nullptr;
    // Non-blocking, so neither a wake nor the read in run() can hang. The port owns the descriptor
    // from here on and closes it in its destructor.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return nullptr;
    return std::make_shared<EvdevTapPort>(mask, callbacks, wakeFd);
}
