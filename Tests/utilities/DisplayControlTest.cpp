/*
 * Checks how displays are listed and how brightness and volume changes turn into hardware writes,
 * using a fake in place of the real devices. Each display test fills the fake's list, refreshes
 * the control under test, and then compares either the resulting entries or the fake's log of
 * writes. Results arrive asynchronously, so the tests wait on a condition before they compare. The
 * last test drives the write queue directly, using semaphores to fix the order in which its jobs
 * run.
 */
#include "DisplayControl.h"
#include "DDC.h"
#include "FakeDisplays.h"
#include "Fixture.h"
#include "LatestWrites.h"
#include "Pools.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

Displays::Online panel()
{
    // The panel carries a backlight name and no DDC path; `monitor` is the reverse, and that
    // decides which route a brightness change takes.
    return {0x41, "eDP-1", true, 0x30e4, "intel_backlight", {}};
}
Displays::Online monitor(quint32 id, const QString& connector, const QString& ddc, quint16 vendor = 0x10ac)
{
    return {id, connector, false, vendor, {}, ddc};
}

struct Control {
    // Must stay declared before `control`, which is constructed from it and has to be destroyed
    // first.
    FakeDisplays hardware;
    DisplayControl control{hardware, [] {
                               return QHash<QString, QString>{{"eDP-1", "Color LCD"}, {"DP-1", "DELL U2720Q"}};
                           }};

    void refresh()
    {
        control.refresh();
        // The wait compares only the number of displays, so a second refresh in one test has to
        // change that number, as going from two displays to one does below.
        ASSERT_TRUE(waitFor([this] { return control.displays().size() == hardware.displays.size(); }));
    }
    // Waits until every write has reached the hardware.
    QStringList writes(int count)
    {
        waitFor([&] { return hardware.log().size() >= count; });
        return hardware.log();
    }
};

} // namespace

TEST(DisplayControl, ABuiltInPanelAndTwoMonitors)
{
    Control c;
    c.hardware.displays = {panel(), monitor(0x42, "DP-1", "/dev/i2c-4"), monitor(0x43, "HDMI-1", "/dev/i2c-6")};
    c.hardware.levels = {{"intel_backlight", 0.25f}};
    c.refresh();
    const auto& d = c.control.displays();
    EXPECT_EQ(d[0], (DisplayControl::Display{0x41, "Color LCD", true, 0.25f, std::nullopt, {}}));
    EXPECT_EQ(d[1], (DisplayControl::Display{0x42, "DELL U2720Q", false, std::nullopt, 0, {}}));
    // A display no screen names gets the generic name.
    EXPECT_EQ(d[2], (DisplayControl::Display{0x43, "显示器", false, std::nullopt, 1, {}}));
}

TEST(DisplayControl, AnAppleMonitorIsDimmedLikeThePanelAndKeepsTheChannelsInStep)
{
    Control c;
    c.hardware.displays = {monitor(0x50, "DP-2", "/dev/i2c-8", DisplayControl::appleVendor),
                           monitor(0x51, "DP-3", "/dev/i2c-9")};
    c.refresh();
    EXPECT_TRUE(c.control.displays()[0].apple);
    EXPECT_FALSE(c.control.displays()[0].ddcIndex);
    // The index counts DDC channels, not displays: the second display gets 0 because the Apple one
    // takes none.
    EXPECT_EQ(c.control.displays()[1].ddcIndex, 0);
    // The Apple display's channel is not among the monitors' channels.
    EXPECT_EQ(DDC::services(c.hardware), QStringList{"/dev/i2c-9"});
    c.control.setBrightness(c.control.displays()[1], 1.0f);
    EXPECT_EQ(c.writes(2), QStringList(2, "i2c /dev/i2c-9 37 51 84 03 10 00 64 cc"));
}

TEST(DisplayControl, EachLevelIsSentTwiceAsItsSixBytes)
{
    struct Case {
        const char* name;
        quint8 vcp;
        float value;
        const char* bytes;
    };
    // For 0.73 the level is 73, or 0x49. The last byte is the XOR of 0x6e (address 0x37 shifted
    // left), 0x51 and the bytes before it: 6e^51^84^03^10^00^49 = e1.
    const Case cases[] = {
        {"brightness 0.73", DDC::brightness, 0.73f, "84 03 10 00 49 e1"},
        {"volume 0.5", DDC::volume, 0.5f, "84 03 62 00 32 e8"},
        {"brightness 0", DDC::brightness, 0.0f, "84 03 10 00 00 a8"},
        {"brightness 1", DDC::brightness, 1.0f, "84 03 10 00 64 cc"},
        {"above the range is full", DDC::brightness, 1.7f, "84 03 10 00 64 cc"},
        {"below the range is none", DDC::volume, -0.2f, "84 03 62 00 00 da"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Control c;
        c.hardware.displays = {panel(), monitor(0x42, "DP-1", "/dev/i2c-4")};
        c.refresh();
        // Channel 0 is the monitor, although the panel comes first in the list.
        c.control.sendDDC(0, k.vcp, k.value);
        EXPECT_EQ(c.writes(2), QStringList(2, QStringLiteral("i2c /dev/i2c-4 37 51 ") + k.bytes));
    }
}

TEST(DisplayControl, SettingTheBrightnessStoresItAlsoWithoutHardware)
{
    Control c;
    Displays::Online dark = panel();
    dark.backlight.clear();
    c.hardware.displays = {dark, monitor(0x42, "DP-1", {})};
    c.refresh();
    EXPECT_FALSE(c.control.displays()[0].brightness);
    c.control.setBrightness(c.control.displays()[0], 0.6f);
    EXPECT_EQ(c.control.displays()[0].brightness, 0.6f);
    // A monitor without a channel moves its slider to no effect.
    c.control.setBrightness(c.control.displays()[1], 0.3f);
    EXPECT_EQ(c.control.displays()[1].brightness, 0.3f);
    // Draining the pool first lets a write queued there reach the log, so the check for an empty
    // log means something.
    Pools::tasks().waitForDone();
    EXPECT_TRUE(c.hardware.log().isEmpty());

    // A panel with a backlight has it set.
    c.hardware.displays = {panel()};
    c.refresh();
    c.control.setBrightness(c.control.displays()[0], 0.4f);
    EXPECT_EQ(c.writes(1), QStringList{"brightness intel_backlight 0.4"});
}

TEST(LatestWrites, WhileAWriteRunsOnlyTheNewestWaits)
{
    QSemaphore started, proceed;
    QMutex mutex;
    QStringList done;
    {
        LatestWrites writes;
        const auto write = [&](const QString& value, bool hold) {
            // `value` and `hold` are copied because the job runs after this call has returned; the
            // rest outlives the queue and is captured by reference.
            return [&, value, hold] {
                if (hold) {
                    started.release();
                    proceed.acquire();
                }
                QMutexLocker lock(&mutex);
                done.append(value);
            };
        };
        writes.submit("ddc 0 16", write("10", true));
        // Makes sure "10" is already running; were it still waiting, a later value could replace
        // it.
        started.acquire();
        // Each of these replaces the one waiting before it, so only "40" is left to run after
        // "10".
        for (const char* value : {"20", "30", "40"})
            writes.submit("ddc 0 16", write(value, false));
        // Another target does not wait for the first one.
        writes.submit("ddc 1 16", write("other", false));
        // "10" is still held here, so "other" can finish only if its target has a turn of its own.
        waitFor([&] {
            QMutexLocker lock(&mutex);
            return done.contains("other");
        });
        proceed.release();
        waitFor([&] {
            QMutexLocker lock(&mutex);
            return done.size() == 3;
        });
    }
    EXPECT_EQ(done, (QStringList{"other", "10", "40"}));
}
