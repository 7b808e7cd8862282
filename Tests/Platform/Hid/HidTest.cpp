/*
 * Tests three pieces of HID support without any hardware. The descriptor parser gets byte strings
 * and must list the application collections in them, even when the bytes are cut short. The device
 * class talks to a FIFO in place of a hidraw node, and the clock moves only when the test advances
 * it.
 */
#include "HidReportDescriptor.h"
#include "HidrawDevice.h"
#include "VirtualClock.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using HidReportDescriptor::Usage;

TEST(HidReportDescriptor, ApplicationCollections)
{
    // Spaces in the hex are for the reader; fromHex skips them. A collection counts as soon as it
    // opens: the row with a pop but no push never closes its own and still expects it. Rows cut
    // short keep what was found before the cut.
    const struct {
        const char* name;
        const char* hex;
        QList<Usage> collections;
    } cases[] = {
        {"HID++ short and long collections",
         "0600ff0901a1018510750895061500 26ff00 0901 8100 0901 9100 c0 "
         "0600ff0902a1018511750895131500 26ff00 0902 8100 0902 9100 c0",
         {{0xFF00, 1}, {0xFF00, 2}}},
        {"a mouse with a physical collection inside", "05010902a1010901a100050919012903c0c0", {{0x0001, 2}}},
        {"a four-byte usage carries its own page", "0b020000ff a101 c0", {{0xFF00, 2}}},
        {"push and pop restore the usage page", "0600ff a4 0501 b4 0902 a101 c0", {{0xFF00, 2}}},
        {"a long item is skipped", "fe02aa0102 0600ff 0902 a101 c0", {{0xFF00, 2}}},
        {"the first usage names the collection", "0600ff 0902 0901 a101 c0", {{0xFF00, 2}}},
        {"a logical collection is not an application", "0600ff 0902 a102 c0", {}},
        {"usages do not outlive a main item", "0600ff 0902 8100 a101 c0", {}},
        {"cut inside an item", "0600ff0902a101 0600", {{0xFF00, 2}}},
        {"cut inside a long item", "0600ff0902a101 fe", {{0xFF00, 2}}},
        {"a pop without push", "b4 b4 0600ff 0902 a101", {{0xFF00, 2}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HidReportDescriptor::applicationCollections(QByteArray::fromHex(c.hex)), c.collections) << c.name;
    EXPECT_TRUE(HidReportDescriptor::applicationCollections(QByteArray(5000, '\0')).isEmpty());
}

TEST(HidrawDevice, DeliversWhatIsReadAndRefusesWhenItCannotOpen)
{
    // A FIFO opened read-write hands back what is written to it, one write per read,
    // as a hidraw node hands out one report per read.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("hidraw0");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    HidrawDevice device(fifo);
    ASSERT_TRUE(device.isOpen());
    QList<QByteArray> reports;
    device.setReportHandler([&](const QByteArray& r) { reports.append(r); });
    // 7 bytes and 13 zeros make 20, so the comparison also shows that zero bytes neither end nor
    // shorten a report.
    const QByteArray report = QByteArray::fromHex("11ff001a0000aa") + QByteArray(13, '\0');
    EXPECT_TRUE(device.send(report));
    // Runs the event loop while it waits, which lets the handler be called.
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 2000);
    EXPECT_EQ(reports.first(), report);
    device.close();
    EXPECT_FALSE(device.send(report));

    HidrawDevice missing(dir.filePath("hidraw9"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.openError(), ENOENT);
    EXPECT_FALSE(missing.send(report));
}

TEST(VirtualClock, RunsFunctionsInDueOrderIncludingOnesScheduledOnTheWay)
{
    VirtualClock clock;
    QList<std::pair<qint64, int>> ran;
    clock.after(30, [&] { ran.append({clock.now(), 3}); });
    clock.after(10, [&] {
        ran.append({clock.now(), 1});
        clock.after(5, [&] { ran.append({clock.now(), 2}); });
        clock.after(0, [&] { ran.append({clock.now(), 0}); });
    });
    clock.after(10, [&] { ran.append({clock.now(), 11}); });
    clock.advance(20);
    // Functions due at the same time run in the order they were scheduled: 11 was queued for 10
    // before the first function added 0 for that same time. The one added with a delay of 5 counts
    // from 10, not from the target 20, and so runs at 15.
    EXPECT_EQ(ran, (QList<std::pair<qint64, int>>{{10, 1}, {10, 11}, {10, 0}, {15, 2}}));
    // The clock ends at the target, not at the last function run; the one due at 30 is still
    // waiting.
    EXPECT_EQ(clock.now(), 20);
    EXPECT_EQ(clock.pending(), 1u);
}
