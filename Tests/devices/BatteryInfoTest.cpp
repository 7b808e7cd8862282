/*
 * Checks how battery readings become a BatteryInfo. The registry() call gathers sysfs power supply
 * attributes into a map of named values, fromRegistry() turns such a map into amperes, volts,
 * degrees and minutes, and read() covers the whole way and gives nothing when there is no internal
 * battery. The first test hands maps straight to fromRegistry(), while the others write attribute
 * files below the Fixture root and then read them, so the files have to be in place before each
 * call.
 */
#include "BatteryInfo.h"
#include "Fixture.h"

#include <gtest/gtest.h>

namespace {
// Adds the flag without which fromRegistry() gives nothing, so that the cases can list just the
// values they are about.
QVariantMap installed(QVariantMap m)
{
    m.insert("BatteryInstalled", true);
    return m;
}
} // namespace

TEST(BatteryInfo, RegistryRules)
{
    EXPECT_FALSE(BatteryInfo::fromRegistry({}));
    EXPECT_FALSE(BatteryInfo::fromRegistry({{"CurrentCapacity", 50}, {"BatteryInstalled", false}}));
    // The flag has to be a real Boolean, so the number 1 is refused just like false.
    EXPECT_FALSE(BatteryInfo::fromRegistry({{"CurrentCapacity", 50}, {"BatteryInstalled", 1}}));

    struct Case {
        QVariantMap registry;
        // The registry counts in milliamperes and may hold a negative current as an unsigned
        // 16-bit number: 65535 - 65536 = -1 mA, or -0.001 A, and 32768 becomes -32.768 A.
        // InstantAmperage is used first, and Amperage steps in when it is absent or not a number.
        double amperage;
        // AppleRawMaxCapacity wins over MaxCapacity, 5000 against 10 in the fifth case. With no
        // capacity key the result is 0.
        int maxCapacity;
        // An AvgTimeToEmpty of 65535 means no estimate, even with TimeRemaining at 90, while 65534
        // still counts as minutes. TimeRemaining is used when AvgTimeToEmpty is not a number, as
        // with the text in the last case.
        std::optional<int> minutes;
    } cases[] = {
        {{{"InstantAmperage", 65535}}, -0.001, 0, std::nullopt},
        {{{"InstantAmperage", 32768}, {"NominalChargeCapacity", 4000}}, -32.768, 4000, std::nullopt},
        {{{"Amperage", 1500}, {"MaxCapacity", 10}, {"AvgTimeToEmpty", 1}}, 1.5, 10, 1},
        {{{"InstantAmperage", "x"}, {"Amperage", -200}, {"AvgTimeToEmpty", 65534}}, -0.2, 0, 65534},
        {{{"AppleRawMaxCapacity", 5000}, {"MaxCapacity", 10}, {"AvgTimeToEmpty", 65535}, {"TimeRemaining", 90}},
         0,
         5000,
         std::nullopt},
        {{{"AvgTimeToEmpty", 0}}, 0, 0, std::nullopt},
        {{{"AvgTimeToEmpty", "soon"}, {"TimeRemaining", 90}}, 0, 0, 90},
    };
    for (const Case& c : cases) {
        const auto b = BatteryInfo::fromRegistry(installed(c.registry));
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->amperage, c.amperage);
        EXPECT_EQ(b->maxCapacity, c.maxCapacity);
        EXPECT_EQ(b->minutesLeft, c.minutes);
    }
    // Temperature is in hundredths of a degree and Voltage in millivolts, so 3012 gives 30.12 and
    // 12567 gives 12.567.
    const auto b = BatteryInfo::fromRegistry(installed({{"Temperature", 3012},
                                                        {"Voltage", 12567},
                                                        {"IsCharging", 1},
                                                        {"FullyCharged", true},
                                                        {"AdapterDetails", QVariantMap{{"Name", "USB-C"}}},
                                                        {"DesignCapacity", 0}}));
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->temperature.value_or(0), 30.12);
    EXPECT_DOUBLE_EQ(b->voltage, 12.567);
    EXPECT_FALSE(b->charging); // a number is not a Boolean
    EXPECT_TRUE(b->fullyCharged);
    EXPECT_EQ(b->adapterName, "USB-C");
    EXPECT_FALSE(b->adapterWatts);
    // A design capacity of 0 leaves nothing to divide by, and the warning is still expected.
    EXPECT_TRUE(b->healthWarning());
    BatteryInfo h;
    h.designCapacity = 100;
    h.maxCapacity = 120;
    // 120 / 100 gives 1.2: the ratio is not capped at 1, and a battery above its design capacity
    // raises no warning.
    EXPECT_DOUBLE_EQ(h.healthRatio(), 1.2);
    EXPECT_FALSE(h.healthWarning());
}

TEST(BatteryInfo, ReadsThePowerSupplyClass)
{
    Fixture fx;
    EXPECT_FALSE(BatteryInfo::read());
    const QString ps = fx.inRoot("/sys/class/power_supply/");
    // Writes one attribute as a file with a newline at its end. Writing the same name again
    // replaces the value, which the later change to charging relies on.
    auto attr = [&](const QString& dev, const char* name, const QByteArray& value) {
        Fixture::write(ps + dev + "/" + name, value + "\n");
    };
    attr("hidpp_battery_0", "type", "Battery");
    attr("hidpp_battery_0", "scope", "Device");
    attr("hidpp_battery_0", "capacity", "90");
    EXPECT_FALSE(BatteryInfo::read()); // a mouse's battery is not the internal one

    attr("BAT0", "type", "Battery");
    attr("BAT0", "present", "1");
    attr("BAT0", "status", "Discharging");
    attr("BAT0", "capacity", "64");
    attr("BAT0", "cycle_count", "321");
    attr("BAT0", "voltage_min_design", "11400000");
    attr("BAT0", "voltage_now", "12000000");
    attr("BAT0", "energy_full_design", "57000000");
    attr("BAT0", "energy_full", "45600000");
    attr("BAT0", "energy_now", "30000000");
    attr("BAT0", "power_now", "15000000");
    attr("BAT0", "temp", "301");
    attr("AC", "type", "Mains");
    attr("AC", "online", "0");
    // The files hold millionths of a unit. Energy becomes charge through the design voltage: 57 Wh
    // / 11.4 V = 5000 mAh and 45.6 Wh / 11.4 V = 4000 mAh. The current uses the present voltage,
    // 15 W / 12 V = 1250 mA, and is negative while discharging. The time is 30 Wh / 15 W = 2
    // hours, or 120 minutes, and 301 tenths of a degree become 3010 hundredths.
    const QVariantMap reg = BatteryInfo::registry();
    EXPECT_EQ(reg.value("DesignCapacity").toLongLong(), 5000);
    EXPECT_EQ(reg.value("AppleRawMaxCapacity").toLongLong(), 4000);
    EXPECT_EQ(reg.value("InstantAmperage").toLongLong(), -1250);
    EXPECT_EQ(reg.value("AvgTimeToEmpty").toLongLong(), 120);
    EXPECT_EQ(reg.value("Temperature").toLongLong(), 3010);
    const auto b = BatteryInfo::read();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->percent, 64);
    EXPECT_EQ(b->cycleCount, 321);
    EXPECT_FALSE(b->charging);
    EXPECT_FALSE(b->pluggedIn);
    EXPECT_DOUBLE_EQ(b->voltage, 12.0);
    EXPECT_DOUBLE_EQ(b->amperage, -1.25);
    // The power is given without the sign of the current: 12 V times 1.25 A.
    EXPECT_DOUBLE_EQ(b->watts(), 15.0);
    EXPECT_EQ(b->minutesLeft, 120);
    // The mains supply is listed but its online attribute is 0, so it does not count as an
    // adapter.
    EXPECT_FALSE(b->adapterName);

    attr("AC", "online", "1");
    attr("BAT0", "status", "Charging");
    // From here both a current and a power are present and the current wins: 2 A, where the power
    // would give 15 W / 12 V = 1.25 A.
    attr("BAT0", "current_now", "2000000");
    // A second supply that is offline must not take the adapter name from the one that is online.
    attr("ucsi-source-psy-1", "type", "USB");
    attr("ucsi-source-psy-1", "online", "0");
    const auto c = BatteryInfo::read();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->charging);
    EXPECT_TRUE(c->pluggedIn);
    EXPECT_DOUBLE_EQ(c->amperage, 2.0);
    EXPECT_EQ(c->adapterName, "AC");
    // This field counts down to empty, so a charging battery has no value in it.
    EXPECT_FALSE(c->minutesLeft);
}

// The time left from each set of attributes a driver may give.
TEST(BatteryInfo, TimeLeftFromWhatTheDriverReports)
{
    const struct {
        const char* status;
        QList<std::pair<const char*, const char*>> attributes;
        // Minutes. The driver's own time is in seconds and comes first: 5400 / 60 = 90, where the
        // charge and current beside it would give 60. Otherwise what is left is divided by the
        // rate, 3 Ah / 1.5 A = 2 hours. A rate that is zero or absent gives no value.
        std::optional<int> toEmpty;
        // Minutes, from what is still to be filled: (4 - 3) Ah / 2 A is half an hour, and (40 -
        // 10) Wh / 20 W is 90 minutes. Nothing left to fill gives no value, and neither does the
        // status Full, even when the charge is below its maximum.
        std::optional<int> toFull;
    } cases[] = {
        {"Discharging", {{"time_to_empty_now", "5400"}, {"charge_now", "1"}, {"current_now", "1"}}, 90, {}},
        {"Discharging", {{"energy_now", "30000000"}, {"power_now", "15000000"}}, 120, {}},
        {"Discharging", {{"charge_now", "3000000"}, {"current_now", "1500000"}}, 120, {}},
        {"Discharging", {{"charge_now", "3000000"}, {"current_now", "-1500000"}}, 120, {}}, // a signed rate
        {"Discharging", {{"charge_now", "3000000"}, {"current_now", "0"}}, {}, {}},
        {"Discharging", {{"charge_now", "3000000"}}, {}, {}},
        {"Charging", {{"time_to_full_now", "1800"}}, {}, 30},
        {"Charging", {{"charge_full", "4000000"}, {"charge_now", "3000000"}, {"current_now", "2000000"}}, {}, 30},
        {"Charging", {{"energy_full", "40000000"}, {"energy_now", "10000000"}, {"power_now", "20000000"}}, {}, 90},
        {"Charging", {{"charge_now", "3000000"}, {"current_now", "2000000"}}, {}, {}}, // no full charge known
        {"Charging", {{"charge_full", "3000000"}, {"charge_now", "3000000"}, {"current_now", "2000000"}}, {}, {}},
        {"Full", {{"charge_full", "4000000"}, {"charge_now", "3000000"}, {"current_now", "2000000"}}, {}, {}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that attributes written for one case do not reach the next.
        Fixture fx;
        const QString bat = fx.inRoot("/sys/class/power_supply/BAT0/");
        Fixture::write(bat + "type", "Battery\n");
        Fixture::write(bat + "capacity", "50\n");
        Fixture::write(bat + "status", QByteArray(c.status) + "\n");
        // Gathers the status and attributes so that a failure message names its case.
        QString shown = c.status;
        for (const auto& [name, value] : c.attributes) {
            Fixture::write(bat + name, QByteArray(value) + "\n");
            shown += QString(" %1=%2").arg(name, value);
        }
        const auto b = BatteryInfo::read();
        ASSERT_TRUE(b) << shown.toStdString();
        EXPECT_EQ(b->minutesLeft, c.toEmpty) << shown.toStdString();
        EXPECT_EQ(b->minutesToFull, c.toFull) << shown.toStdString();
    }
}
