/*
 * Scans a prepared home folder for caches, logs, backups, mail downloads and installers, and
 * compares the graded result with a fixed list. Items are flattened to group, title, preselection
 * and risk, so one comparison covers content and order; sizes, dates and details are then checked
 * on single items. Progress texts are recorded through the reporter passed to the scan. The other
 * tests cover the application's own log and a home with nothing to find.
 */
#include "JunkScanner.h"
#include "CleaningFixtures.h"
#include "FS.h"
#include "LaunchLog.h"

#include <gtest/gtest.h>

namespace {

QString riskName(Risk r)
{
    return r == Risk::safe ? "safe" : r == Risk::caution ? "caution" : "system";
}

QStringList rows(const QList<CleanItem>& items)
{
    QStringList out;
    for (const CleanItem& i : items)
        out << QString("%1|%2|%3|%4").arg(i.groupTitle(), i.title, i.preselected ? "pre" : "-", riskName(i.risk));
    return out;
}

// Returns the first item whose path ends with the suffix, or null if there is none. The pointer
// leads into the list, so the list has to outlive it.
const CleanItem* find(const QList<CleanItem>& items, const QString& suffix)
{
    for (const CleanItem& i : items)
        if (i.url.endsWith(suffix))
            return &i;
    return nullptr;
}

} // namespace

TEST(JunkScanner, FixtureHomeGivesGradedItemsInDisplayOrder)
{
    Fixture fx;
    CleaningFixtures::buildJunkHome(fx);
    QStringList texts;
    const QList<CleanItem> items = JunkScanner::scan([&](const QString& t) { texts << t; });

    // Three scans are held against this list: with a reporter that records, with none, and with
    // one that does nothing.
    const QStringList expected{
        "应用缓存|Google|pre|safe",
        "应用缓存|com.apple.Safari|-|system",
        "应用缓存|MyEditor|pre|safe",
        "应用缓存|com.apple.akd|-|system",
        "应用缓存|.hidden-cache|pre|safe", // equal sizes keep listing order
        "应用缓存|TieA|pre|safe",
        "应用缓存|TieB|pre|safe",
        "日志文件|com.apple.xpc.launchd|-|system",
        "日志文件|DiagnosticReports|-|system",
        "日志文件|MyApp|pre|safe",
        "开发者缓存|Xcode 编译缓存（DerivedData）|pre|safe",
        "开发者缓存|npm 缓存|pre|safe",
        "程序缓存（~/.cache）|huggingface|-|caution",
        "程序缓存（~/.cache）|pip|pre|safe",
        "程序缓存（~/.cache）|mystery-tool|-|caution",
        "iOS 设备备份|Ann's iPhone 的备份|-|caution",
        "iOS 设备备份|Pad 的备份|-|caution",
        "iOS 设备备份|未知设备 的备份|-|caution", // malformed Info.plist
        "iOS 设备备份|未知设备 的备份|-|caution", // no Info.plist, 0 bytes, still listed
        "邮件|邮件附件下载缓存|pre|safe",
        "下载的安装包|Tool.Pkg|-|safe",
        "下载的安装包|Setup.DMG|-|safe",
        "下载的安装包|Empty.iso|-|safe",
    };
    EXPECT_EQ(rows(items), expected);

    for (const CleanItem& i : items) {
        // The fixture does not change after the scan, so measuring the path again must give the
        // size that was reported.
        EXPECT_EQ(i.size, FS::size(i.url)) << i.url.toStdString();
        EXPECT_TRUE(i.impact.has_value() && !i.impact->isEmpty());
        EXPECT_TRUE(i.related.isEmpty());
    }

    const QString backups = "Library/Application Support/MobileSync/Backup/";
    const CleanItem* ann = find(items, backups + "0001");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->detail, "iPhone 15");
    EXPECT_EQ(ann->date, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    const CleanItem* pad = find(items, backups + "0002"); // "Product Name" is not a text
    ASSERT_TRUE(pad);
    // Without a usable product name the detail falls back to the path of the backup folder.
    EXPECT_EQ(pad->detail, "~/" + backups + "0002");
    EXPECT_FALSE(pad->date.has_value());
    const CleanItem* none = find(items, backups + "0003");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->size, 0);
    EXPECT_EQ(none->detail, "~/" + backups + "0003");
    // Not every file system records a creation date, so a missing date is accepted where the file
    // itself has none.
    EXPECT_TRUE(find(items, "Downloads/Tool.Pkg")->date.has_value()
                || !FS::creationDate(fx.inHome("Downloads/Tool.Pkg")));
    EXPECT_EQ(find(items, "Downloads/Tool.Pkg")->impact, Impact::installer());

    // Progress: a text for an empty cache and an existing empty developer cache,
    // none for .DS_Store or a developer cache that does not exist.
    EXPECT_TRUE(texts.contains("扫描应用缓存：EmptyCache"));
    EXPECT_TRUE(texts.contains("扫描开发者缓存：Gradle 缓存"));
    EXPECT_TRUE(texts.contains("扫描 Ann's iPhone"));
    EXPECT_TRUE(texts.contains("扫描程序缓存（~/.cache）：mystery-tool"));
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains(".DS_Store")) << t.toStdString();
        EXPECT_FALSE(t.contains("iOS 模拟器缓存")) << t.toStdString();
        EXPECT_FALSE(t.contains("Setup.DMG")) << t.toStdString();
    }
    // Each cache child is announced in listing order.
    EXPECT_LT(texts.indexOf("扫描应用缓存：TieA"), texts.indexOf("扫描应用缓存：TieB"));

    // The reporter changes nothing about the result.
    EXPECT_EQ(rows(JunkScanner::scan({})), expected);
    EXPECT_EQ(rows(JunkScanner::scan([](const QString&) {})), expected);
}

TEST(JunkScanner, NeverListsOurOwnLaunchLog)
{
    Fixture fx;
    Fixture::mkdir(fx.inHome("Library/Logs"));
    // The log is written by the application's own code, so the test follows along if its name or
    // place changes.
    ASSERT_TRUE(LaunchLog::write(QDateTime::currentDateTimeUtc(), true));
    Fixture::writeSized(fx.inHome("Library/Logs/Other.log"), 4096);
    // Leaving out the log must not reach further: Old holds a QueldaToolkit.log and is still
    // listed.
    Fixture::writeSized(fx.inHome("Library/Logs/Old/QueldaToolkit.log"), 4096);
    EXPECT_EQ(rows(JunkScanner::scan({})), QStringList({"日志文件|Old|pre|safe", "日志文件|Other.log|pre|safe"}));
}

TEST(JunkScanner, EmptyOrUnreadableHomeGivesNothing)
{
    Fixture fx;
    QStringList texts;
    // The fresh home has none of the folders the scan looks for, so not even a progress text may
    // appear.
    EXPECT_TRUE(JunkScanner::scan([&](const QString& t) { texts << t; }).isEmpty());
    EXPECT_TRUE(texts.isEmpty());
}
