/*
 * Checks LogitechManager from the choice of nodes through probing, listing, periodic refresh,
 * removal and replug. In the tests built on the rig, emulated devices are attached to a bus, the
 * manager is started, and a hand-driven clock is advanced, so probe times can be compared to the
 * millisecond. A rig's bus counts how often a node is opened, and an emulated device logs its
 * requests, so a test can also show what the manager left alone. The matching test builds a folder
 * tree instead and reads it with HidDeviceInfo. The last test talks to real hardware and skips
 * itself when there is none.
 */
#include "LogitechManager.h"
#include "DeviceRigs.h"
#include "HidppRig.h"
#include "HidrawDevice.h"
#include "UdevHidDiscovery.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <iostream>

namespace {

using Mouse = EmulatedHidppDevice::Mouse;

// A pointer to a static member function, so tests can write named("First") without the class name.
constexpr auto named = &LogitechRig::named;

using ManagerRig = LogitechRig;

// A sysfs-like tree: device folders whose "subsystem" links name their bus or class,
// and hidraw nodes below HID devices.
struct Sysfs {
    // Device paths passed to device() begin with a slash and are appended to this. The returned
    // paths are absolute, so a caller nesting one device below another first cuts the root off
    // with mid(root.size()).
    QString root;
    explicit Sysfs(const QString& base)
        : root(base + "/sys")
    {
        QDir().mkpath(root + "/bus");
    }

    // Missing parent folders are made on the way, so a child may be written before its parent gets
    // its own uevent and subsystem link. That must be done before fromSysfs reads the child, since
    // it looks at the parent too.
    QString device(const QString& path, const char* subsystem, const QByteArray& uevent,
                   const QByteArray& descriptor = {})
    {
        const QString dir = root + path;
        QDir().mkpath(dir);
        QDir().mkpath(root + "/bus/" + subsystem);
        Fixture::symlink(root + "/bus/" + subsystem, dir + "/subsystem");
        Fixture::write(dir + "/uevent", uevent);
        // Tests for null, not empty: the default argument leaves the file out, while an empty but
        // non-null array would still write one.
        if (!descriptor.isNull())
            Fixture::write(dir + "/report_descriptor", descriptor);
        return dir;
    }
    // Puts the node two levels below the HID device, in hidraw/<name>, as the kernel does. The
    // result is the folder that HidDeviceInfo::fromSysfs takes.
    QString hidraw(const QString& hidDir, const char* name)
    {
        const QString dir = hidDir + "/hidraw/" + name;
        QDir().mkpath(dir);
        QDir().mkpath(root + "/class/hidraw");
        Fixture::symlink(root + "/class/hidraw", dir + "/subsystem");
        Fixture::write(dir + "/uevent", QByteArray("DEVNAME=hidraw/") + name + "\n");
        return dir;
    }
};

// Report descriptors, item by item.
const QByteArray hidppDescriptor =
    QByteArray::fromHex("0600ff 0901 a101 8510 7508 9506 1500 26ff00 0901 8100 0901 9100 c0"   // 0xFF00/1: short HID++
                        "0600ff 0902 a101 8511 7508 9513 1500 26ff00 0902 8100 0902 9100 c0"   // 0xFF00/2: long HID++
                        "0600ff 0904 a101 8520 7508 950e 1500 26ff00 0941 8100 0941 9100 c0"); // 0xFF00/4: receiver
// Neither this nor the keyboard descriptor has a 0600ff item, which opens each HID++ collection
// above. Alone they describe interfaces the manager must leave alone.
const QByteArray mouseDescriptor =
    QByteArray::fromHex("0501 0902 a101 8502 0901 a100 0509 1901 2910 1500 2501 9510 7501 8102 c0 c0");
const QByteArray keyboardDescriptor = QByteArray::fromHex("0501 0906 a101 0507 19e0 29e7 1500 2501 7501 9508 8102 c0");

} // namespace

// Each rejected node fails for its own reason. The paired child keeps the first 54 descriptor
// bytes, which are the two 27-byte HID++ collections, and Logitech's vendor number, so what sets
// it apart is that its parent is itself a HID device.
TEST(LogitechManager, MatchesReceiversAndDirectDevicesButNotTheirChildren)
{
    Fixture fx;
    Sysfs sys(fx.base());
    const QString usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    sys.device(usb, "usb", "DEVTYPE=usb_device\n");
    sys.device(usb + "/1-2:1.2", "usb", "DEVTYPE=usb_interface\nDRIVER=usbhid\n");
    const QString receiver = sys.device(
        usb + "/1-2:1.2/0003:046D:C52B.0003", "hid",
        "DRIVER=logitech-djreceiver\nHID_ID=0003:0000046D:0000C52B\nHID_NAME=Logitech USB Receiver\n", hidppDescriptor);
    // The receiver driver's child for a paired mouse, with the HID++ collections too.
    const QString child =
        sys.device(receiver.mid(sys.root.size()) + "/0003:046D:4082.0004", "hid",
                   "DRIVER=logitech-hidpp-device\nHID_ID=0003:0000046D:00004082\nHID_NAME=Logitech MX Master 3\n",
                   mouseDescriptor + hidppDescriptor.left(54));
    const QString bt = sys.device("/devices/pci0000:00/0000:00:14.0/usb1/1-9/1-9:1.0/bluetooth/hci0/hci0:256",
                                  "bluetooth", "DEVTYPE=link\n");
    // The HID++ collections come after the mouse collection here, so a match that looked at the
    // start of the descriptor alone would miss this device.
    const QString btMouse =
        sys.device(bt.mid(sys.root.size()) + "/0005:046D:B019.0005", "hid",
                   "HID_ID=0005:0000046D:0000B019\nHID_NAME=MX Master 2S Mouse\n", mouseDescriptor + hidppDescriptor);
    // Same HID_ID and name as the receiver above: the descriptor has to tell the two interfaces
    // apart.
    const QString keyboard =
        sys.device(usb + "/1-2:1.0/0003:046D:C52B.0001", "hid",
                   "HID_ID=0003:0000046D:0000C52B\nHID_NAME=Logitech USB Receiver\n", keyboardDescriptor);
    sys.device(usb + "/1-2:1.0", "usb", "DEVTYPE=usb_interface\n");
    // Has the full HID++ descriptor, so a match on the descriptor alone would wrongly accept it.
    const QString other = sys.device("/devices/virtual/misc/uhid/0005:1234:5678.0006", "hid",
                                     "HID_ID=0005:00001234:00005678\nHID_NAME=Other\n", hidppDescriptor);
    sys.device("/devices/virtual/misc/uhid", "misc", "");

    // Reading starts at the hidraw folder and climbs to the HID device, then to that device's
    // parent. HID_ID 0003:0000046D:0000C52B splits into bus 0x03, vendor 0x046D and product
    // 0xC52B.
    const auto receiverInfo = HidDeviceInfo::fromSysfs(sys.hidraw(receiver, "hidraw3"));
    ASSERT_TRUE(receiverInfo);
    EXPECT_EQ(receiverInfo->bus, 0x03);
    EXPECT_EQ(receiverInfo->vendor, 0x046D);
    EXPECT_EQ(receiverInfo->product, 0xC52B);
    EXPECT_EQ(receiverInfo->name, "Logitech USB Receiver");
    EXPECT_EQ(receiverInfo->reportDescriptor, hidppDescriptor);
    EXPECT_EQ(receiverInfo->parentSubsystem, "usb");
    EXPECT_EQ(receiverInfo->parentType, "usb_interface");

    const struct {
        const char* name;
        QString node;
        bool matches;
    } cases[] = {
        {"a receiver's HID++ interface", sys.hidraw(receiver, "hidraw3"), true},
        {"a paired device's child of the receiver", sys.hidraw(child, "hidraw4"), false},
        {"a Bluetooth mouse", sys.hidraw(btMouse, "hidraw5"), true},
        {"the receiver's keyboard interface", sys.hidraw(keyboard, "hidraw1"), false},
        {"another maker's device", sys.hidraw(other, "hidraw6"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = HidDeviceInfo::fromSysfs(c.node);
        // The rejected nodes must parse as well: turning them down is the job of matches(), not of
        // fromSysfs().
        ASSERT_TRUE(info);
        EXPECT_EQ(LogitechManager::matches(*info), c.matches);
    }

    // Folders that are not hidraw nodes below a HID device, and descriptors past the
    // kernel's limit.
    EXPECT_FALSE(HidDeviceInfo::fromSysfs(sys.root + usb));
    EXPECT_FALSE(HidDeviceInfo::fromSysfs(sys.root + "/missing/hidraw9"));
    Fixture::write(receiver + "/report_descriptor", QByteArray(5000, '\x06'));
    // An oversized descriptor does not lose the device. It comes back with an empty descriptor
    // rather than one cut to length.
    EXPECT_TRUE(HidDeviceInfo::fromSysfs(sys.hidraw(receiver, "hidraw3"))->reportDescriptor.isEmpty());
}

TEST(LogitechManager, DirectDeviceYieldsOneMouseAndNoFurtherProbes)
{
    ManagerRig rig;
    // Index 0xFF addresses a device reached without a receiver, which is why the name list shows
    // it as @255. The last argument is true for a receiver.
    auto device = rig.attach(1, {{0xFF, named("MX Direct")}}, false);
    rig.manager->start();
    rig.clock.advance(10000);
    EXPECT_EQ(rig.names(), QList<QString>{"MX Direct@255"});
    // Feature 0, function 1 is the ping. Once 0xFF has answered as a mouse, the receiver slots 1
    // to 6 must not be pinged.
    for (quint8 index = 1; index <= 6; ++index)
        EXPECT_TRUE(device->requests(index, 0, 1).isEmpty()) << int(index);
    EXPECT_EQ(rig.manager->mice().first()->dpi(), 800);
}

TEST(LogitechManager, ReceiverYieldsPairedMiceInIndexOrder)
{
    ManagerRig rig;
    auto receiver = rig.attach(1, {{1, named("First")}, {3, named("Third")}}, true);
    rig.manager->start();
    // Index 0xFF times out at 1000 ms and index 1 then answers at once. Index 2 times out at 2000
    // ms, and index 3 follows at once. At a second for each empty slot, 4 to 6 are done by 5000
    // ms.
    rig.clock.advance(10000);
    // The receiver answers its own index and index 2 with HID++ 1.0 errors, which end
    // by timeout: one second each.
    EXPECT_EQ(rig.listed, (QList<std::pair<qint64, quint8>>{{1000, 1}, {2000, 3}}));
    EXPECT_EQ(rig.names(), (QList<QString>{"First@1", "Third@3"}));
    // Finding mice does not end the scan early: the last slot is still pinged, and a single time.
    EXPECT_EQ(receiver->requests(6, 0, 1).size(), 1);
}

TEST(LogitechManager, TwoReceiversAreProbedSideBySide)
{
    ManagerRig rig;
    rig.attach(1, {{3, named("Late")}}, true);
    rig.attach(2, {{1, named("Early")}}, true);
    rig.manager->start();
    rig.clock.advance(10000);
    // Probed one after the other, the second receiver would have to wait for all slots of the
    // first, and "Early" could not be listed at 1000 ms.
    EXPECT_EQ(rig.listed, (QList<std::pair<qint64, quint8>>{{1000, 1}, {3000, 3}}));
    EXPECT_EQ(rig.names(), (QList<QString>{"Early@1", "Late@3"}));
}

TEST(LogitechManager, RemovalDropsOnlyThatDevicesMice)
{
    ManagerRig rig;
    rig.attach(1, {{0xFF, named("Wired")}}, false);
    auto receiver = rig.attach(2, {{1, named("One")}, {3, named("Three")}}, true);
    rig.attach(3, {{0xFF, named("Other")}}, false);
    rig.manager->start();
    rig.clock.advance(10000);
    // The list follows the order of answering, not of attaching. Direct mice answer at once, while
    // the receiver first spends a second on its own index.
    ASSERT_EQ(rig.names(), (QList<QString>{"Wired@255", "Other@255", "One@1", "Three@3"}));

    // Created after the scan, so the count covers the signals of the removals alone.
    QSignalSpy changed(rig.manager.get(), &LogitechManager::miceChanged);
    // The checks below follow without advancing the clock, so removal has to take effect within
    // this call. Two mice go, but with a single signal.
    rig.bus->detach(2);
    EXPECT_EQ(rig.names(), (QList<QString>{"Wired@255", "Other@255"}));
    EXPECT_TRUE(receiver->isClosed());
    EXPECT_EQ(rig.manager->channelCount(), 2u);
    EXPECT_EQ(changed.count(), 1);

    // An id that was never attached must change nothing and raise no signal.
    rig.bus->detach(99);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rig.manager->channelCount(), 2u);
}

TEST(LogitechManager, LoadEndingAfterRemovalIsNotListed)
{
    ManagerRig rig;
    auto device = rig.attach(1, {{0xFF, named("Leaving")}}, false);
    // Each answer takes 100 ms, which stretches the load enough to pull the device out in the
    // middle of it.
    device->setLatency(100);
    rig.manager->start();
    rig.clock.advance(350); // the ping is answered, the feature lookups are under way
    // Proves that the load had begun. Without this the test could pass by removing a device that
    // was never being loaded.
    ASSERT_FALSE(device->requests(0xFF, 0, 0).isEmpty());
    rig.bus->detach(1);
    rig.clock.advance(10000);
    EXPECT_TRUE(rig.manager->mice().isEmpty());
    // The list being empty at the end is not enough: the mouse must not have been announced in
    // between either.
    EXPECT_TRUE(rig.listed.isEmpty());
    EXPECT_EQ(rig.manager->channelCount(), 0u);
}

TEST(LogitechManager, PeriodicRefreshShowsAsleepAndKeepsValues)
{
    ManagerRig rig;
    auto device = rig.attach(1, {{0xFF, named("Sleepy")}}, false);
    rig.manager->start();
    rig.clock.advance(1000);
    ASSERT_EQ(rig.manager->mice().size(), 1);
    // Held across the refreshes, because they must update this same object rather than replace it.
    const auto mouse = rig.manager->mice().first();
    device->mouse(0xFF)->asleep = true;
    // The 1000 ms already spent are subtracted, so the clock stops one millisecond before the
    // refresh is due.
    rig.clock.advance(LogitechManager::refreshIntervalMs - 1000 - 1);
    EXPECT_FALSE(mouse->asleep()); // the first refresh comes 300 seconds after start
    // One millisecond starts the refresh, and the further second lets its unanswered ping time
    // out.
    rig.clock.advance(1 + 1000);
    EXPECT_TRUE(mouse->asleep());
    EXPECT_EQ(mouse->battery(), 80);
    EXPECT_EQ(mouse->dpi(), 800);
    EXPECT_EQ(mouse->reportRate(), 1000);

    device->mouse(0xFF)->asleep = false;
    device->mouse(0xFF)->level = 55;
    // The clock stands at 301 s and ends at 601 s, which leaves the refresh at 600 s a second to
    // finish.
    rig.clock.advance(LogitechManager::refreshIntervalMs);
    EXPECT_FALSE(mouse->asleep());
    EXPECT_EQ(mouse->battery(), 55);
}

TEST(LogitechManager, RememberedSettingsReturnAfterReplug)
{
    ManagerRig rig;
    rig.attach(1, {{0xFF, named("Keeper")}}, false);
    rig.manager->start();
    rig.clock.advance(1000);
    ASSERT_EQ(rig.manager->mice().size(), 1);
    // spawn starts the task without waiting for it. The requests complete when the clock is
    // advanced below.
    spawn(rig.manager->mice().first()->setDPI(1600));
    spawn(rig.manager->mice().first()->setRate(500));
    rig.clock.advance(1000);
    rig.bus->detach(1);

    // A new emulated device with the same name. Settings are stored by name, so they have to find
    // it again even though the object is new.
    auto again = rig.attach(1, {{0xFF, named("Keeper")}}, false); // back at its own defaults
    rig.clock.advance(1000);
    ASSERT_EQ(rig.manager->mice().size(), 1);
    EXPECT_EQ(again->mouse(0xFF)->dpi, 1600);
    // Index 2 means 500 Hz. These two lines look at the device's own state, the next two at what
    // the manager read back from it.
    EXPECT_EQ(again->mouse(0xFF)->rateIndex, 2);
    EXPECT_EQ(rig.manager->mice().first()->dpi(), 1600);
    EXPECT_EQ(rig.manager->mice().first()->reportRate(), 500);
}

TEST(LogitechManager, NodesThatDoNotMatchOrCannotBeOpened)
{
    ManagerRig rig;
    HidDeviceInfo child = EmulatedHidBus::logitechNode(1);
    // A HID parent marks a node as a receiver's child, as in the matching test. All else about it
    // would match.
    child.parentSubsystem = "hid";
    rig.bus->attach(child, std::make_shared<EmulatedHidppDevice>(rig.clock));
    HidDeviceInfo foreign = EmulatedHidBus::logitechNode(2);
    foreign.vendor = 0x1234;
    rig.bus->attach(foreign, std::make_shared<EmulatedHidppDevice>(rig.clock));
    // A node without permission: every send is refused, so nothing is found at once.
    const HidDeviceInfo locked = EmulatedHidBus::logitechNode(3);
    auto hidraw = std::make_shared<HidrawDevice>(rig.fx.base() + "/no-such-hidraw");
    EXPECT_FALSE(hidraw->isOpen());
    rig.bus->attach(locked, hidraw);

    rig.manager->start();
    // Settling without advancing time is enough, since a refused send fails at once instead of
    // waiting for a timeout.
    rig.clock.settle();
    // Nodes that do not match must not even be opened.
    EXPECT_EQ(rig.bus->opens(1), 0);
    EXPECT_EQ(rig.bus->opens(2), 0);
    EXPECT_EQ(rig.bus->opens(3), 1);
    // The node that could not be used still holds a channel, which goes when the node is detached.
    EXPECT_EQ(rig.manager->channelCount(), 1u);
    EXPECT_TRUE(rig.manager->mice().isEmpty());

    // Reported twice (enumeration and monitor overlap): one channel.
    rig.bus->attach(locked, hidraw);
    EXPECT_EQ(rig.bus->opens(3), 1);
    rig.bus->detach(3);
    EXPECT_EQ(rig.manager->channelCount(), 0u);
}

// Against the Logitech receivers and devices of this machine, when there are any: the
// node answers a ping with some report (a reply, or a receiver's HID++ 1.0 error), and
// the manager lists what answers.
TEST(LogitechManager, SmokeTestAgainstARealNode)
{
    Fixture fx;
    QList<HidDeviceInfo> matched;
    UdevHidDiscovery discovery;
    // The list is used right after start() returns, so this relies on present nodes being reported
    // during the call. The empty second callback ignores removals.
    discovery.start({[&](const HidDeviceInfo& info) {
                         if (LogitechManager::matches(info))
                             matched.append(info);
                     },
                     {}});
    if (matched.isEmpty())
        GTEST_SKIP() << "no Logitech HID++ node on this machine";

    int answered = 0;
    for (const HidDeviceInfo& info : matched) {
        HidrawDevice device(info.node);
        if (!device.isOpen()) {
            std::cout << info.node.toStdString() << ": cannot open (" << strerror(device.openError()) << ")\n";
            // A node this user may not open is reported and passed over, not counted as a failure.
            continue;
        }
        bool heard = false;
        // Clearing the lowest bit accepts report IDs 0x10 and 0x11, the short and long HID++
        // reports. Other input from the node, such as mouse movement, is ignored.
        device.setReportHandler(
            [&](const QByteArray& r) { heard = heard || (r.size() >= 4 && (quint8(r[0]) & ~1) == 0x10); });
        QByteArray ping = QByteArray::fromHex("11ff001a0000aa");
        // A long report is its ID and 19 bytes, so the seven bytes above are filled up with zeros
        // to 20.
        ping.resize(20, '\0');
        ASSERT_TRUE(device.send(ping)) << info.node.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard; }, patienceMs)) << info.node.toStdString();
        ++answered;
    }
    if (answered == 0)
        GTEST_SKIP() << "no Logitech HID++ node can be opened here";

    LogitechManager manager(std::make_unique<UdevHidDiscovery>(), TimerSource::system(), Defaults::standard());
    manager.start();
    // Real timers need a running event loop. Seven indices at up to a second each take 7 seconds,
    // which leaves one for loading.
    QTest::qWait(8000);
    // Printed for a person to compare with the hardware, with -1 where a value is unknown. Nothing
    // is asserted here.
    for (const auto& mouse : manager.mice())
        std::cout << mouse->name().toStdString() << " at " << int(mouse->index()) << ": battery "
                  << mouse->battery().value_or(-1) << "%, " << mouse->dpi().value_or(-1) << " DPI, "
                  << mouse->reportRate().value_or(-1) << " Hz\n";
}
