#include "AndroidTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using D = AndroidDevice;
const QStringList devicesArgs{"devices", "-l"};

QStringList getprop(const QString& serial)
{
    return {"-s", serial, "shell", "getprop ro.serialno"};
}

QStringList serials(const QList<AndroidDevice>& list)
{
    QStringList s;
    for (const AndroidDevice& d : list)
        s.append(d.serial);
    return s;
}

FakeAdb::Answer listed(const QByteArray& lines, double delay = 0)
{
    return {QByteArray("List of devices attached\n") + lines, {}, 0, delay};
}

} // namespace

TEST(AndroidDiscovery, ParseDevices)
{
    struct Case {
        const char* name;
        QString listing;
        QList<AndroidDevice> expected;
    };
    const QList<Case> cases = {
        {"heading only, as Debian's adb prints it", "List of devices attached\n\n", {}},
        {"nothing at all", "", {}},
        {"model word with underscores",
         "List of devices attached\nR58M             device usb:1-1 product:dm3qxxx model:Galaxy_S23_Ultra device:dm3q transport_id:1\n",
         {{"R58M", "device", "Galaxy S23 Ultra"}}},
        {"two words: the model is the serial",
         "List\n192.168.1.5:5555\tdevice\n",
         {{"192.168.1.5:5555", "device", "192.168.1.5:5555"}}},
        {"one-word and daemon lines skipped",
         "List of devices attached\n* daemon started successfully\nlonely\nR58M unauthorized usb:1-1 transport_id:2\n",
         {{"R58M", "unauthorized", "R58M"}}},
        {"the first line is skipped even when it names a phone",
         "AAA device\nBBB offline\n",
         {{"BBB", "offline", "BBB"}}},
        {"order kept", "List\nB device model:b\nA device model:a\n", {{"B", "device", "b"}, {"A", "device", "a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidManager::parseDevices(c.listing), c.expected) << c.name;
}

TEST(AndroidDiscovery, ServiceSerial)
{
    EXPECT_EQ(AndroidManager::serviceSerial("adb-R58M-AbCd._adb-tls-connect._tcp"), "R58M");
    EXPECT_EQ(AndroidManager::serviceSerial("adb-R58M._adb-tls-connect._tcp"), "adb-R58M");
    EXPECT_EQ(AndroidManager::serviceSerial("adb-R58M-X1-AbCd._adb-tls-connect._tcp"), "R58M-X1");
    EXPECT_EQ(AndroidManager::serviceSerial("adb--R58M--AbCd"), "R58M");
}

// One phone listed three ways ends as its USB entry: the service name goes at
// once, the network entry once its hardware serial is known.
TEST(AndroidDiscovery, OnePhoneThreeWaysEndsAsItsUsbEntry)
{
    AndroidWorld w;
    w.listing("adb-R58M-AbCd._adb-tls-connect._tcp device model:S23\n"
              "192.168.1.5:5555 device model:S23\n"
              "R58M device model:S23\n");
    w.adb.answer(getprop("192.168.1.5:5555"), {"R58M\n", {}, 0, 0.5});
    QList<QStringList> seen;
    QObject listening; // ends the connection before `seen` goes
    QObject::connect(w.manager.get(), &AndroidManager::devicesChanged, &listening,
                     [&] { seen.append(serials(w.manager->devices())); });
    w.manager->start();
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], QStringList({"R58M", "192.168.1.5:5555"}));
    EXPECT_EQ(seen[1], QStringList({"R58M"}));
    EXPECT_EQ(w.manager->serial(), "R58M");
}

// A lookup that fails (or answers something that is not a serial) keeps both
// entries and is not asked again until a USB device comes or goes.
TEST(AndroidDiscovery, FailedSerialLookupIsRetriedAtTheNextUsbEvent)
{
    const QList<FakeAdb::Answer> badAnswers = {{{}, "error: closed\n", 1}, {"R58 M\n"}, {"\n"}, {"R5\x01M\n"}};
    for (const FakeAdb::Answer& bad : badAnswers) {
        SCOPED_TRACE(bad.out.constData());
        AndroidWorld w;
        w.listing("192.168.1.5:5555 device\nR58M device\n");
        w.adb.sequence(getprop("192.168.1.5:5555"), {bad, {"R58M\n"}});
        w.manager->start();
        AndroidWorld::settle();
        AndroidWorld::settle();
        w.manager->refreshDevices();
        AndroidWorld::settle();
        AndroidWorld::settle();
        EXPECT_EQ(serials(w.manager->devices()), QStringList({"R58M", "192.168.1.5:5555"}));
        EXPECT_EQ(w.adb.count(getprop("192.168.1.5:5555")), 1);

        ASSERT_NE(w.usb, nullptr);
        w.usb->plug();
        ASSERT_TRUE(waitFor([&] { return w.manager->devices().size() == 1; }));
        EXPECT_EQ(w.adb.count(getprop("192.168.1.5:5555")), 2);
    }
}

// A selected phone that leaves hands the selection to the first one left; with
// none left nothing is selected and the overview figures go.
TEST(AndroidDiscovery, SelectionFollowsTheList)
{
    AndroidWorld w;
    w.adb.sequence(devicesArgs,
                   {listed("A device\nB device\n"), listed("A device\nB device\n"), listed("A device\n"), listed("")});
    w.adb.fallback({"Phone\nbrand\nmodel\n14\n===\nlevel: 50\n"});
    w.manager->start();
    ASSERT_TRUE(waitFor([&] { return w.manager->info().has_value(); }));
    EXPECT_EQ(w.manager->serial(), "A");

    w.manager->setSerial(QStringLiteral("B"));
    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->serial(), "B"); // still listed, whatever its position

    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->serial(), "A");

    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->serial(), std::nullopt);
    EXPECT_FALSE(w.manager->info().has_value());
}

// While a phone awaits permission the list is read every two seconds; once it is
// allowed the poll stops and its data is loaded once.
TEST(AndroidDiscovery, PollsWhileAPhoneAwaitsPermission)
{
    AndroidWorld w;
    w.adb.sequence(devicesArgs, {listed("R58M unauthorized usb:1-1\n"), listed("R58M device usb:1-1 model:S23\n")});
    w.adb.fallback({{}, {}, 1});
    w.manager->start();
    AndroidWorld::settle();
    ASSERT_EQ(w.timers.repeating(), 1);
    EXPECT_EQ(w.timers.interval(), std::chrono::milliseconds(2000));
    AndroidManagerProbe::poll(*w.manager, true);
    EXPECT_EQ(w.timers.repeating(), 1);

    w.timers.tick();
    AndroidWorld::settle();
    EXPECT_EQ(w.timers.repeating(), 0);
    EXPECT_EQ(w.manager->devices().first().state, "device");
    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.count({"-s", "R58M", "shell", AndroidManager::infoScript()}), 1);
}

// Without the watch (stopped, or no event socket) nothing starts the poll.
TEST(AndroidDiscovery, NoPollWithoutTheWatch)
{
    for (const bool stopped : {true, false}) {
        AndroidWorld w;
        w.usbAvailable = stopped; // the other case: no event socket at all
        w.listing("R58M authorizing\n");
        w.manager->start();
        if (stopped) {
            AndroidWorld::settle();
            EXPECT_EQ(w.timers.repeating(), 1);
            w.manager->stop();
            EXPECT_EQ(w.timers.repeating(), 0);
            w.manager->refreshDevices();
        }
        AndroidWorld::settle();
        EXPECT_EQ(w.timers.repeating(), 0) << stopped;
        EXPECT_FALSE(w.manager->watching());
    }
}

TEST(AndroidDiscovery, UnchangedListIsNotPublishedAgain)
{
    AndroidWorld w;
    w.listing("R58M device\n");
    w.adb.fallback({{}, {}, 1});
    QSignalSpy spy(w.manager.get(), &AndroidManager::devicesChanged);
    w.manager->start();
    AndroidWorld::settle();
    w.manager->refreshDevices();
    AndroidWorld::settle();
    EXPECT_EQ(spy.count(), 1);
}

// A listing that outlives its limit says nothing: the list and the selection stay.
// The limit passes on the test's clock, once the tool has been asked.
TEST(AndroidDiscovery, TimedOutListingKeepsTheList)
{
    AndroidWorld w(std::chrono::milliseconds(300));
    w.adb.sequence(devicesArgs, {listed("R58M device\n"), listed("", 60)});
    w.adb.fallback({{}, {}, 1});
    w.manager->start();
    AndroidWorld::settle();
    ASSERT_EQ(serials(w.manager->devices()), QStringList({"R58M"}));
    w.manager->refreshDevices();
    ASSERT_TRUE(waitFor([&] { return w.adb.count(devicesArgs) == 2; }));
    w.advance(std::chrono::milliseconds(300));
    AndroidWorld::settle();
    EXPECT_EQ(serials(w.manager->devices()), QStringList({"R58M"}));
    EXPECT_EQ(w.manager->serial(), "R58M");
}

// A USB event reads the list now and again a moment later; models are remembered.
TEST(AndroidDiscovery, UsbEventRefreshesNowAndLater)
{
    AndroidWorld w;
    w.listing("");
    w.manager->start();
    AndroidWorld::settle();
    w.listing("R58M device model:Galaxy_S23\n");
    w.adb.fallback({{}, {}, 1});
    w.usb->plug();
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.count(devicesArgs), 2);
    ASSERT_EQ(w.timers.later().size(), 1u);
    EXPECT_EQ(w.timers.later().front().first, std::chrono::milliseconds(1500));
    w.timers.fireLater();
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.count(devicesArgs), 3);
    EXPECT_EQ(w.manager->devices().first().model, "Galaxy S23");
}
