/*
 * Feeds a hand-made map of BlueZ object paths, interfaces and properties to the report builder and
 * compares the compact JSON, so neither a Bluetooth adapter nor D-Bus is needed.
 */
#include "SystemProfiler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// BlueZ's objects become the tool's Bluetooth report: connected devices only, each
// one object, the battery service's level as "<n>%".
TEST(SystemProfilerBluetooth, ConnectedDevicesFromBlueZ)
{
    auto device = [](const QVariant& alias, const QVariant& connected, const QVariant& level) {
        QMap<QString, QVariantMap> interfaces{
            {"org.bluez.Device1", {{"Alias", alias}, {"Name", "fallback"}, {"Connected", connected}}}};
        // An invalid level leaves out the whole battery interface, as for a device that reports
        // none.
        if (level.isValid())
            interfaces.insert("org.bluez.Battery1", {{"Percentage", level}});
        return interfaces;
    };
    SystemProfiler::BluezObjects objects{
        {"/org/bluez", {{"org.bluez.AgentManager1", {}}}},
        {"/org/bluez/hci0", {{"org.bluez.Adapter1", {{"Powered", true}}}}},
        {"/org/bluez/hci0/dev_A", device("AirPods", true, QVariant::fromValue(uchar(85)))},
        {"/org/bluez/hci0/dev_B", device("Speaker", false, QVariant::fromValue(uchar(40)))},
        {"/org/bluez/hci0/dev_C", device("", true, QVariant())},
        {"/org/bluez/hci0/dev_D", device("Pen", true, QVariant::fromValue(200))},
        {"/org/bluez/hci0/dev_E", device("Odd", "yes", QVariant::fromValue(uchar(10)))},
    };
    // Device B is not connected, and E's "yes" is a string, not a boolean, so both drop out. C has
    // an empty alias and takes its Name; D stays, but its level of 200 is no percentage and is
    // omitted.
    const QJsonArray report = SystemProfiler::bluetoothFrom(objects);
    EXPECT_EQ(QJsonDocument(report).toJson(QJsonDocument::Compact),
              R"([{"device_connected":[{"AirPods":{"device_batteryLevelMain":"85%"}},{"fallback":{}},{"Pen":{}}]}])");
    // Without devices the array itself is empty, not one entry with an empty list.
    EXPECT_TRUE(SystemProfiler::bluetoothFrom({}).isEmpty());
}
