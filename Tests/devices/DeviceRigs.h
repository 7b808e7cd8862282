/*
 * Builds two fake environments for device tests, one around a `DeviceManager` and one around a
 * `LogitechManager`, so hardware can be plugged in from test code and time moves when a test moves
 * it. In the first, `launch()` must run before the managed devices can be read, and `plug()`
 * reports one device to both the HID manager and the event system under the same number. In the
 * second, the constructor builds the manager at once, and `attach()` puts an emulated device on
 * the bus that this manager owns. The two rigs keep separate clocks, so advancing one leaves the
 * other where it was.
 */
#pragma once

#include "DeviceManager.h"
#include "DeviceSnapshot.h"
#include "EmulatedEventTap.h"
#include "EmulatedHidBus.h"
#include "EventPoster.h"
#include "FakeHidEventSystem.h"
#include "FakeHidManager.h"
#include "Fixture.h"
#include "HidppRig.h"
#include "KeyboardMirror.h"
#include "LogitechManager.h"
#include "MissionControl.h"
#include "MouseEventTap.h"
#include "PointerMirror.h"
#include "PreferenceDomain.h"

#include <stdexcept>

// The HID usages of a mouse and of a keyboard on the generic desktop page.
constexpr qint64 mouseUsage = 2, keyboardUsage = 6;

// A device manager over fake HID services, started by launch(), with devices
// plugged by their numbers and usage.
struct DeviceRig {
    // Declaration order matters here: `mirror`, `snapshot` and `tap` hold references or pointers
    // to members above them, and `dm`, which is given most of them, comes last so that it is
    // destroyed first.
    Fixture fx;
    FakeHidManager hid;
    FakeHidEventSystem events;
    FakeLibinputPointers pointers;
    PointerMirror mirror{pointers};
    QList<KeyboardMirror::XDevice> xKeyboards;
    // What the desktop can open (nothing set: everything).
    MissionControl* desktopActions = nullptr;
    KeyboardMirror keyboards{[this] { return xKeyboards; }};
    // Seconds, read by `snapshot` through its lambda at each query, so assigning a later value is
    // how a test lets an active mouse expire.
    double now = 1000;
    DeviceSnapshot snapshot{[this] { return now; }};
    EmulatedEventTapBackend backend;
    RecordingEventPoster poster;
    RecordingMissionControl missionControl;
    MouseEventTap tap{
        {&backend, &poster, &missionControl, &snapshot, [] { return true; }, SmoothScroller::Ticks::manual}};
    PreferenceDomain& defaults = Defaults::standard();
    PreferenceDomain& global = PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
    std::unique_ptr<DeviceManager> dm;

    DeviceManager& launch(DeferredWriter::Mode writes = DeferredWriter::Mode::immediate)
    {
        // The old manager must be gone before the new one is built on the same fakes; assigning
        // alone would destroy it after the new constructor had run.
        dm.reset();
        dm = std::make_unique<DeviceManager>(DeviceManager::Environment{
            &hid, &events, &mirror, &tap, &snapshot, &defaults, &global, writes, &keyboards, desktopActions});
        return *dm;
    }
    // A device with a service client of its numbers and usage.
    void plug(HidManager::Device d, QVariant vendor, QVariant product, qint64 usage, QVariant name,
              const QString& transport = "USB")
    {
        QVariantMap p{{"PrimaryUsagePage", qint64(1)}, {"PrimaryUsage", usage}, {"Transport", transport}};
        // An invalid `QVariant` leaves the key out of the HID properties altogether, which lets a
        // test plug a device that reports no vendor, product or name.
        if (vendor.isValid())
            p.insert("VendorID", vendor);
        if (product.isValid())
            p.insert("ProductID", product);
        if (name.isValid())
            p.insert("Product", name);
        hid.plug(d, p, {QStringLiteral("/dev/input/event%1").arg(d)});
        events.addService(
            d,
            {{"VendorID", vendor}, {"ProductID", product}, {"PrimaryUsagePage", qint64(1)}, {"PrimaryUsage", usage}});
    }
    QStringList names() const
    {
        QStringList out;
        for (const InputDevice& d : dm->devices())
            out.append(rawValue(d.kind) + ":" + d.name);
        return out;
    }
    const InputDevice& device(const QString& name) const
    {
        for (const InputDevice& d : dm->devices()) {
            if (d.name == name)
                return d;
        }
        // A missing name throws, so the test fails at the lookup.
        throw std::runtime_error("no such device");
    }
};

// A Logitech manager over an emulated HID bus on a virtual clock; attach() puts an
// emulated HID++ device with its mice on the bus.
struct LogitechRig {
    using Mouse = EmulatedHidppDevice::Mouse;
    static Mouse named(const char* name)
    {
        Mouse m = Mouse::full();
        m.name = name;
        return m;
    }

    Fixture fx;
    VirtualClock clock;
    // Borrowed: the manager owns the bus, so this pointer is valid only while `manager` lives.
    EmulatedHidBus* bus = nullptr;
    std::unique_ptr<LogitechManager> manager;
    // (time, index) of every mouse as it was listed.
    QList<std::pair<qint64, quint8>> listed;

    LogitechRig()
    {
        Defaults::standard().setPersistentDomain({});
        auto owned = std::make_unique<EmulatedHidBus>();
        bus = owned.get();
        manager = std::make_unique<LogitechManager>(std::move(owned), clock, Defaults::standard());
        QObject::connect(manager.get(), &LogitechManager::miceChanged, manager.get(), [this] {
            // Only growth beyond the recorded count is noted. With one entry recorded, a change
            // that still leaves one mouse adds nothing, and a second mouse adds its time and
            // index.
            if (listed.size() < manager->mice().size())
                listed.append({clock.now(), manager->mice().last()->index()});
        });
    }
    ~LogitechRig()
    {
        // The manager goes first, so that nothing it stores while shutting down can survive the
        // clearing of the domain.
        manager.reset();
        Defaults::standard().setPersistentDomain({});
    }

    std::shared_ptr<EmulatedHidppDevice> attach(quint64 identity, std::map<quint8, Mouse> mice, bool receiver)
    {
        auto device = std::make_shared<EmulatedHidppDevice>(clock);
        device->setReceiver(receiver);
        // The mice are in place before the node joins the bus, so a manager that is already
        // running finds a complete device.
        for (auto& [index, m] : mice)
            device->attach(index, m);
        bus->attach(EmulatedHidBus::logitechNode(identity), device);
        return device;
    }
    QList<QString> names() const
    {
        // Each entry joins name and index, so a mouse named "MX Direct" at index 0xFF reads "MX
        // Direct@255".
        QList<QString> out;
        for (const auto& m : manager->mice())
            out.append(m->name() + QLatin1Char('@') + QString::number(m->index()));
        return out;
    }
};
