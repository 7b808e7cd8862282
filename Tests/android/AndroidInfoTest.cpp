/*
 * Checks how the text a phone prints becomes an AndroidInfo. Lines of === cut that text into
 * header, battery, storage and screen size, read by position in that order. The parsing tests hand
 * fixed strings to the static parseInfo and prop and need no phone. The last test drives a manager
 * whose fake adb gives queued replies, so the order of its loadInfo calls decides which reply each
 * one meets.
 */
#include "AndroidTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Status 2 counts as charging, and the temperature is in tenths of a degree: 312 is read as 31.2.
const QString battery = "Current Battery Service state:\n  AC powered: false\n  USB powered: true\n  status: 2\n"
                        "  level: 87\n  scale: 100\n  temperature: 312\n";
// Sizes are in blocks of 1024 bytes; the first number is the total and the third the free space.
const QString storage = "/dev/block/dm-45  115257424 52180340 63077084  46% /data\n";

} // namespace

TEST(AndroidInfo, NameFromTheHeader)
{
    struct Case {
        QString header;
        QString name;
        QString android;
    };
    // An empty first line makes the name from maker and model, with the words of the maker
    // capitalised: samsung and SM-S911B give Samsung SM-S911B. A missing part leaves no stray
    // space.
    const QList<Case> cases = {
        {"\nsamsung\nSM-S911B\n14\n", "Samsung SM-S911B", "14"},
        {"Galaxy S23\nsamsung\nSM-S911B\n14\n", "Galaxy S23", "14"},
        {"\nXIAOMI redmi\n\n13\n", "Xiaomi Redmi", "13"},
        {"\n\nPixel 7\n", "Pixel 7", ""},
        {"\n\n\n12\n", "", "12"},
        {"  Pixel 8 Pro \t\r\ngoogle\nPixel 8 Pro\n 15 \n", "Pixel 8 Pro", "15"},
    };
    for (const Case& c : cases) {
        const AndroidInfo info = AndroidManager::parseInfo(c.header + "===\n");
        EXPECT_EQ(info.name, c.name) << c.header.toStdString();
        EXPECT_EQ(info.android, c.android) << c.header.toStdString();
    }
}

TEST(AndroidInfo, FullOutput)
{
    const AndroidInfo info =
        AndroidManager::parseInfo("Pixel 7\ngoogle\nPixel 7\n14\n===\n" + battery + "===\n" + storage
                                  + "===\nPhysical size: 1080x2400\nOverride size: 720x1600\n");
    EXPECT_EQ(info.battery, 87);
    EXPECT_TRUE(info.charging);
    ASSERT_TRUE(info.temperature.has_value());
    EXPECT_DOUBLE_EQ(*info.temperature, 31.2);
    // LL makes the product 64 bits wide: 115257424 * 1024 is 118023602176, far past a 32-bit int.
    EXPECT_EQ(info.storageTotal, 115257424LL * 1024);
    EXPECT_EQ(info.storageFree, 63077084LL * 1024);
    EXPECT_EQ(info.resolution, "720x1600");
}

TEST(AndroidInfo, EachFieldFallsBackByItself)
{
    struct Case {
        const char* name;
        QString output;
        std::optional<int> battery;
        bool charging;
        std::optional<double> temperature;
        qint64 total;
        QString resolution;
    };
    // An empty section still needs its === so that storage stays third and the screen size fourth.
    // In the overflow case 99999999999999999 * 1024 is about 1.02e20, above the qint64 limit of
    // about 9.22e18, so the total stays 0.
    const QList<Case> cases = {
        {"no separators", "Pixel\ngoogle\n", std::nullopt, false, std::nullopt, 0, ""},
        {"status other than 2", "x\n===\nstatus: 3\nlevel: 5\n", 5, false, std::nullopt, 0, ""},
        {"level not a number", "x\n===\nlevel: 5%\ntemperature: warm\n", std::nullopt, false, std::nullopt, 0, ""},
        {"key with nothing after it", "x\n===\nlevel:\ntemperature:\n", std::nullopt, false, std::nullopt, 0, ""},
        {"storage words not numbers", "x\n===\n\n===\n/dev/a 1.5G 1G 0.5G 50% /data\n", std::nullopt, false,
         std::nullopt, 0, ""},
        {"storage too large to count in bytes", "x\n===\n\n===\n/dev/a 99999999999999999 1 2 1% /data\n", std::nullopt,
         false, std::nullopt, 0, ""},
        {"physical size only", "x\n===\n\n===\n\n===\nPhysical size: 1080x2400\n", std::nullopt, false, std::nullopt, 0,
         "1080x2400"},
        {"no size line", "x\n===\n\n===\n\n===\nerror\n", std::nullopt, false, std::nullopt, 0, ""},
        {"negative temperature", "x\n===\ntemperature: -45\n", std::nullopt, false, -4.5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AndroidInfo info = AndroidManager::parseInfo(c.output);
        EXPECT_EQ(info.battery, c.battery);
        EXPECT_EQ(info.charging, c.charging);
        EXPECT_EQ(info.temperature, c.temperature);
        EXPECT_EQ(info.storageTotal, c.total);
        EXPECT_EQ(info.resolution, c.resolution);
    }
}

TEST(AndroidInfo, Prop)
{
    // The space before the colon keeps the second line from matching, and the first match wins, so
    // the answer is 87, trimmed, and not 12.
    const QString text = "  AC powered: false\n\tlevel :x\n  level: 87 \nmax level: 9\nlevel: 12\n";
    EXPECT_EQ(AndroidManager::prop("level", text), "87");
    EXPECT_EQ(AndroidManager::prop("AC powered", text), "false");
    EXPECT_EQ(AndroidManager::prop("scale", text), std::nullopt);
    EXPECT_EQ(AndroidManager::prop("level", "max level: 9\n"), std::nullopt); // only the start of a line counts
}

// A failed reading with nothing printed keeps the figures; one that printed
// something is shown as it parses.
TEST(AndroidInfo, LoadKeepsTheFiguresWhenThePhoneSaysNothing)
{
    AndroidWorld w;
    const QStringList script{"-s", "R58M", "shell", AndroidManager::infoScript()};
    // Four bare newlines count as printed output, so the third reply replaces the name with an
    // empty one although its exit code is 1 like that of the second.
    w.adb.sequence(script, {{"Pixel 7\n\n\n14\n"}, {{}, "error: device offline\n", 1}, {"\n\n\n\n", {}, 1}});
    w.manager->setAdb(w.adbPath());
    w.manager->setDevices({{"R58M", "device", "Pixel 7"}});
    w.manager->setSerial(QStringLiteral("R58M"));

    w.manager->loadInfo();
    ASSERT_TRUE(waitFor([&] { return w.manager->info().has_value(); }));
    EXPECT_EQ(w.manager->info()->name, "Pixel 7");
    w.manager->loadInfo();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->info()->name, "Pixel 7");
    w.manager->loadInfo();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->info()->name, "");
}
