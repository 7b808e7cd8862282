#include "PeripheralBatteries.h"
#include "Fixture.h"
#include "HidppRig.h"
#include "PowerSupply.h"
#include "PreferenceDomain.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Readable entries in failure messages (found by argument-dependent lookup).
static void PrintTo(const PeripheralBattery& b, std::ostream* os)
{
    *os << b.name.toStdString() << ' ' << b.percent << (b.charging ? " charging " : " ") << b.icon.toStdString();
}

namespace {

PeripheralBattery entry(const QString& name, int percent, bool charging = false, const QString& icon = "headphones")
{
    return {name, percent, charging, icon};
}

// A collector over sources the test sets, counting the Bluetooth reports.
struct Collector {
    Fixture fx;
    QList<PeripheralBattery> hid, bt, mice;
    int reports = 0;
    QStringList posted;
    std::unique_ptr<PeripheralBatteries> p;
    Collector()
    {
        Defaults::standard().setPersistentDomain({});
        p = std::make_unique<PeripheralBatteries>(
            PeripheralBatteries::Environment{[this] { return hid; },
                                             [this] {
                                                 ++reports;
                                                 return bt;
                                             },
                                             [this] { return mice; },
                                             [this](const QString& id, const QString& title, const QString& body) {
                                                 posted.append(id + "|" + title + "|" + body);
                                             },
                                             &Defaults::standard()});
    }
    ~Collector() { Defaults::standard().setPersistentDomain({}); }
    void refresh()
    {
        const int before = p->tick();
        QSignalSpy merges(p.get(), &PeripheralBatteries::merged);
        p->refresh();
        ASSERT_EQ(p->tick(), before + 1);
        ASSERT_TRUE(waitFor([&] { return merges.size() == 1; }));
    }
    void at(int percent, bool charging)
    {
        hid = {entry("Magic Keyboard", percent, charging, "keyboard")};
        refresh();
    }
};

} // namespace

TEST(PeripheralBatteries, KernelDeviceBatteries)
{
    Fixture fx;
    PowerSupply::battery(fx, "BAT0", 90);
    PowerSupply::peripheral(fx, "hid-aa:bb-battery", 18, "Discharging", "Magic Keyboard");
    PowerSupply::peripheral(fx, "hid-cc:dd-battery", 64, "Charging", "MX Master 3");
    PowerSupply::peripheral(fx, "hid-ee:ff-battery", 40, "Discharging", "");
    PowerSupply::peripheral(fx, "hid-gg:hh-battery", 77, "Full", "Magic Trackpad");
    Fixture::write(PowerSupply::dir(fx, "hid-zz-battery") + "/scope", "Device\n"); // no capacity: skipped
    const QList<PeripheralBattery> expected{
        entry("Magic Keyboard", 18, false, "keyboard"),
        entry("MX Master 3", 64, true, "magicmouse"),
        entry("蓝牙设备", 40, false, "magicmouse"),
        entry("Magic Trackpad", 77, false, "rectangle.and.hand.point.up.left"),
    };
    EXPECT_EQ(PeripheralBatteries::appleHIDBatteries(), expected);
}

TEST(PeripheralBatteries, BluetoothReport)
{
    const struct {
        const char* json;
        QList<PeripheralBattery> expected;
    } cases[] = {
        {R"({"SPBluetoothDataType":[{"device_connected":[{"AirPods Pro":{"device_batteryLevelLeft":"85%",
            "device_batteryLevelRight":"80%","device_batteryLevelCase":"40%","device_minorType":"Headphones"}}]}]})",
         {entry("AirPods Pro（左）", 85), entry("AirPods Pro（右）", 80), entry("AirPods Pro（充电盒）", 40)}},
        {R"({"SPBluetoothDataType":[{"device_connected":[{"Speaker":{"device_batteryLevelMain":"85 %"}},
            {"Headset":{"device_batteryLevelMain":"+70%"}},{"Pen":{"device_batteryLevelMain":55}}]}]})",
         {entry("Headset", 70)}},
        {R"({"SPBluetoothDataType":[{"device_not_connected":[{"AirPods":{"device_batteryLevelMain":"85%"}}]}]})", {}},
        {R"({"SPBluetoothDataType":[]})", {}},
        {R"({"SPBluetoothDataType":{"device_connected":[]}})", {}},
        {R"([1,2])", {}},
        {"not json", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeripheralBatteries::parseBluetooth(c.json), c.expected) << c.json;
}

TEST(PeripheralBatteries, MergeKeepsTheFirstOfEachName)
{
    const auto merged = PeripheralBatteries::merge(
        {entry("MX Master 3", 50, false, "magicmouse")}, {entry("AirPods", 90), entry("MX Master 3", 10)},
        {entry("MX Master 3", 40, true, "computermouse"), entry("MX Anywhere", 70, false, "computermouse")});
    EXPECT_EQ(merged,
              (QList<PeripheralBattery>{entry("MX Master 3", 50, false, "magicmouse"), entry("AirPods", 90),
                                        entry("MX Anywhere", 70, false, "computermouse")}));
}

TEST(PeripheralBatteries, LogitechMiceWithABatteryReading)
{
    HidppRig rig(EmulatedHidppDevice::Mouse::full());
    auto read = rig.loaded();
    auto unread = std::make_shared<LogitechMouse>(rig.channel, 0xFF, Defaults::standard());
    ASSERT_TRUE(read->battery().has_value());
    EXPECT_EQ(PeripheralBatteries::fromMice({unread, read}),
              QList<PeripheralBattery>{entry(read->name(), *read->battery(), read->charging(), "computermouse")});
}

TEST(PeripheralBatteries, BluetoothOnEveryFifthRefreshAndCachedBetween)
{
    Collector c;
    c.bt = {entry("AirPods", 90)};
    c.mice = {entry("MX", 70, false, "computermouse")};
    c.refresh();
    EXPECT_EQ(c.reports, 1);
    EXPECT_EQ(c.p->items(), (QList<PeripheralBattery>{entry("AirPods", 90), entry("MX", 70, false, "computermouse")}));
    c.bt = {};
    for (int i = 1; i < 5; ++i)
        c.refresh();
    EXPECT_EQ(c.reports, 1);
    EXPECT_EQ(c.p->bluetooth(), QList<PeripheralBattery>{entry("AirPods", 90)}) << "kept between reports";
    c.refresh();
    EXPECT_EQ(c.reports, 2);
    EXPECT_TRUE(c.p->bluetooth().isEmpty()) << "an empty report clears the cache";
    EXPECT_EQ(c.p->items(), QList<PeripheralBattery>{entry("MX", 70, false, "computermouse")});
}

TEST(PeripheralBatteries, LowBatteryNoticeOncePerEpisode)
{
    Collector c;
    const struct {
        int percent;
        bool charging;
        int notices; // total so far
        bool warned;
    } steps[] = {
        {18, false, 1, true}, {15, false, 1, true},  {15, true, 1, false},  {15, false, 2, true},
        {25, false, 2, true}, {30, false, 2, false}, {21, false, 2, false}, {20, false, 3, true},
    };
    for (const auto& s : steps) {
        c.at(s.percent, s.charging);
        EXPECT_EQ(c.posted.size(), s.notices) << s.percent << (s.charging ? " charging" : "");
        EXPECT_EQ(c.p->warned().contains("Magic Keyboard"), s.warned) << s.percent;
    }
    EXPECT_EQ(c.posted.first(), "battery-Magic Keyboard|Magic Keyboard 电量低|剩余 18%，请及时充电。");

    // Switched off: nothing is posted and nothing re-armed.
    Defaults::standard().set("warnLowBattery", false);
    c.at(40, true);
    EXPECT_TRUE(c.p->warned().contains("Magic Keyboard"));
    c.hid = {entry("Other", 5, false, "magicmouse")};
    c.refresh();
    EXPECT_EQ(c.posted.size(), 3);
}
