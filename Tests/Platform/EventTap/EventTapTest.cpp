/*
 * Checks the tap from its parts up to the whole. Two tests call plain functions, one translating
 * key combinations and one turning wheel motion into input events. The last makes a mouse through
 * uinput, gives its event node to the tap and runs the tap on a second thread. It then finds the
 * tap's copy through sysfs and reads from it what the handler let through. The uinput test skips
 * itself where the device cannot be written, so a pass elsewhere does not prove the round trip.
 */
#include "EvdevEventTap.h"
#include "Fixture.h"
#include "KeyTranslation.h"
#include "OwnInputDevices.h"
#include "UinputDevice.h"
#include "WheelUnits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using Meaning = KeyTranslation::Meaning;

// The one table that carries the program's key combinations out on this desktop.
TEST(KeyTranslation, CombinationsBecomeTheirMeaning)
{
    const std::uint64_t cmd = TapEvent::commandFlag, ctrl = TapEvent::controlFlag, opt = TapEvent::optionFlag,
                        shift = TapEvent::shiftFlag;
    struct Case {
        std::int64_t key;
        std::uint64_t flags;
        Meaning expected;
    };
    // The match is on the exact set of modifiers: key 33 with Command alone becomes KEY_BACK, but
    // with Option added it becomes the modifiers followed by KEY_LEFTBRACE. Modifiers are listed
    // before the key they apply to. The last row expects a default Meaning.
    const Case cases[] = {
        {33, cmd, {Meaning::Kind::keys, {KEY_BACK}, 0}},
        {30, cmd, {Meaning::Kind::keys, {KEY_FORWARD}, 0}},
        {123, ctrl, {Meaning::Kind::desktop, {}, -1}},
        {124, ctrl, {Meaning::Kind::desktop, {}, 1}},
        // Other combinations key by key, Command as Super; flags that are no modifier
        // (a numeric-pad bit) do not change the meaning.
        {33, cmd | opt, {Meaning::Kind::keys, {KEY_LEFTMETA, KEY_LEFTALT, KEY_LEFTBRACE}, 0}},
        {124, cmd | 0x200000, {Meaning::Kind::keys, {KEY_LEFTMETA, KEY_RIGHT}, 0}},
        {30, ctrl | shift, {Meaning::Kind::keys, {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_RIGHTBRACE}, 0}},
        {123, 0, {Meaning::Kind::keys, {KEY_LEFT}, 0}},
        {0, cmd, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyTranslation::translate(c.key, c.flags), c.expected) << c.key << " " << c.flags;
}

// High-resolution motion carries the part of a notch over to the next frame.
TEST(WheelUnits, NotchesFollowTheHighResolutionSum)
{
    // Lives outside the lambda, so each expectation below starts from the remainder the one before
    // it left. Reordering or removing one changes what the later ones must expect.
    int carry[2] = {};
    input_event out[4];
    auto frame = [&](long long v, long long h) {
        std::vector<std::pair<int, int>> got;
        const std::size_t n = WheelUnits::frame(v, h, carry, out);
        for (std::size_t i = 0; i < n; ++i)
            got.emplace_back(out[i].code, out[i].value);
        return got;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(frame(60, 0), (V{{REL_WHEEL_HI_RES, 60}}));
    EXPECT_EQ(frame(60, 0), (V{{REL_WHEEL_HI_RES, 60}, {REL_WHEEL, 1}}));
    // A notch is 120 units. The two 60s before this made exactly one and left nothing, so -250
    // gives -2 notches and leaves -10 for the next vertical frame.
    EXPECT_EQ(frame(-250, 0), (V{{REL_WHEEL_HI_RES, -250}, {REL_WHEEL, -2}}));
    EXPECT_EQ(frame(0, 130), (V{{REL_HWHEEL_HI_RES, 130}, {REL_HWHEEL, 1}}));
    // No motion gives no events, although both directions still carry a remainder here.
    EXPECT_EQ(frame(0, 0), V{});
    // A sum too large for the int value of an event is held to INT_MAX / 2 instead of wrapping
    // round.
    EXPECT_EQ(frame(1LL << 40, 0).front(), (std::pair<int, int>{REL_WHEEL_HI_RES, INT_MAX / 2}));
}

namespace {

// The event node of an input device made through uinput ("input42" → /dev/input/eventN).
QString eventNode(const QString& sysname)
{
    const QDir dir(QStringLiteral("/sys/class/input/") + sysname);
    const QStringList events = dir.entryList({QStringLiteral("event*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // Empty until the kernel has added the event child, so callers ask again until they get a
    // path.
    return events.isEmpty() ? QString() : QStringLiteral("/dev/input/") + events.first();
}

// The tap's copy of a mouse: the device with its name made by the tap, not the mouse.
QString copyNode(const QByteArray& name, const QString& except)
{
    const QDir dir(QStringLiteral("/sys/class/input"));
    for (const QString& entry : dir.entryList({QStringLiteral("input*")}, QDir::Dirs | QDir::System)) {
        QFile n(dir.filePath(entry + "/name"));
        QFile p(dir.filePath(entry + "/phys"));
        // The test mouse bears the same name as its copy and is left out by its sysname. A device
        // that goes away between the listing and the open is passed over too.
        if (entry == except || !n.open(QIODevice::ReadOnly) || !p.open(QIODevice::ReadOnly))
            continue;
        // sysfs ends each value with a newline, hence the trimming.
        if (n.readAll().trimmed() == name && p.readAll().trimmed() == OwnInputDevices::phys)
            return eventNode(entry);
    }
    return {};
}

// Callbacks given to the tap. From handle, true lets the event through, with any changes made to
// it, and false drops it. The self pointer of active must be the QStringList passed to create().
struct Reversing {
    // Reverses the wheel and swallows the rear side button.
    static bool handle(void*, std::uint32_t type, TapEvent& event)
    {
        if (type == TapEvent::scrollWheel) {
            event.setReal(TapEvent::Field::scrollFixedDelta1, -event.real(TapEvent::Field::scrollFixedDelta1));
            return true;
        }
        return event.integer(TapEvent::Field::mouseButtonNumber) != 3;
    }
    static void active(void* self, const QString& id) { static_cast<QStringList*>(self)->append(id); }
};

} // namespace

// A mouse made for the test goes through the evdev tap: its wheel comes out of the
// tap's copy reversed, its rear side button is swallowed, its middle button passes.
TEST(EvdevEventTap, RoundTripThroughUinput)
{
    if (!QFile::exists(QStringLiteral("/dev/uinput")) || ::access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is missing or not writable here";
    UinputDevice::Capabilities caps;
    caps.name = "QueldaToolkit round-trip mouse";
    caps.id.bustype = BUS_USB;
    // These come back in decimal in the source id below: 0x1234 is 4660 and 0x5678 is 22136.
    caps.id.vendor = 0x1234;
    caps.id.product = 0x5678;
    // The kernel drops events whose code a uinput device did not declare, so whatever the test
    // sends must be listed here.
    for (int code : {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES})
        caps.codes.emplace_back(EV_REL, code);
    for (int code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA})
        caps.codes.emplace_back(EV_KEY, code);
    auto mouse = UinputDevice::create(caps);
    ASSERT_TRUE(mouse);
    QString node;
    // The sysfs entry can appear before the node in /dev, so both are awaited. Asserting inside
    // the loop is fine only because no thread runs yet.
    for (QElapsedTimer t; node.isEmpty() || !QFile::exists(node);) {
        if (!t.isValid())
            t.start();
        ASSERT_LT(t.elapsed(), patienceMs) << "no event node for the test mouse";
        node = eventNode(mouse->sysname());
        QThread::msleep(20);
    }

    QStringList active;
    EvdevEventTapBackend backend;
    auto port = backend.create(0x6400000, {Reversing::handle, Reversing::active, &active});
    ASSERT_TRUE(port);
    port->setSources({{QStringLiteral("4660:22136:mouse"), {node}}});
    port->setEnabled(true);
    // run() keeps its thread until stop(). From here on nothing may return early: destroying a
    // std::thread that was not joined ends the whole process.
    std::thread runner([&] { port->run(); });

    QString copy;
    for (QElapsedTimer t; copy.isEmpty() || !QFile::exists(copy);) {
        if (!t.isValid())
            t.start();
        // Leaves the loop instead of asserting, so that the thread is still joined; the empty path
        // is reported at the end.
        if (t.elapsed() > patienceMs)
            break;
        copy = copyNode(caps.name, mouse->sysname());
        QThread::msleep(20);
    }
    // Non-blocking, so the inner read loop below ends once the queue is drained and control
    // returns to poll().
    const int fd = copy.isEmpty() ? -1 : ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
        auto send = [&](std::initializer_list<std::pair<int, int>> events, int type) {
            std::vector<input_event> frame;
            for (auto [code, value] : events) {
                input_event e{};
                e.type = std::uint16_t(type);
                e.code = std::uint16_t(code);
                e.value = value;
                frame.push_back(e);
            }
            mouse->send(frame.data(), frame.size());
        };
        send({{REL_WHEEL_HI_RES, 120}, {REL_WHEEL, 1}}, EV_REL);
        send({{BTN_SIDE, 1}}, EV_KEY);
        send({{BTN_SIDE, 0}}, EV_KEY);
        send({{BTN_MIDDLE, 1}}, EV_KEY);
        // Read until the middle button, sent last, comes out of the copy.
        std::vector<std::pair<int, int>> got;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // A timeout or an error ends the reading, and the expectations below then show what
            // did not arrive.
            if (::poll(&p, 1, patienceMs) <= 0)
                break;
            input_event e;
            while (::read(fd, &e, sizeof e) == sizeof e) {
                if (e.type != EV_SYN && e.type != EV_MSC)
                    got.emplace_back(e.code, e.value);
            }
            if (std::find(got.begin(), got.end(), std::pair<int, int>{BTN_MIDDLE, 1}) != got.end())
                break;
        }
        ::close(fd);
        EXPECT_NE(std::find(got.begin(), got.end(), std::pair<int, int>{REL_WHEEL_HI_RES, -120}), got.end());
        EXPECT_NE(std::find(got.begin(), got.end(), std::pair<int, int>{REL_WHEEL, -1}), got.end());
        // Its absence means something only because the middle button, sent later, did arrive,
        // which the next line checks.
        EXPECT_EQ(std::find(got.begin(), got.end(), std::pair<int, int>{BTN_SIDE, 1}), got.end());
        EXPECT_NE(std::find(got.begin(), got.end(), std::pair<int, int>{BTN_MIDDLE, 1}), got.end());
    }
    // stop() has to come before join(), which would otherwise wait for a run() that nobody ends.
    port->stop();
    runner.join();
    ASSERT_GE(fd, 0) << "the tap made no copy of the mouse";
    // Read only after the join, so the tap's thread can no longer be appending to the list.
    EXPECT_TRUE(active.contains(QStringLiteral("4660:22136:mouse")));
}
