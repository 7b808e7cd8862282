/*
 * Builds a folder of iPhone backups in every state the listing has to cope with, and checks
 * listing, sorting, readability, the detail line and moving to the trash. The first tests call the
 * static listing directly; the last goes through a manager, which loads in the background and has
 * to settle before its list or message is read. Fixture redirects the home folder, so it must
 * exist before the backup folder is asked for. Folder times are set last, because writing into a
 * folder changes them.
 */
#include "ByteCount.h"
#include "FS.h"
#include "IPhoneWorld.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

// Noon in UTC, so a few hours of time zone difference would not move the day.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// Sets access and modification time alike, in whole seconds. It works on folders too, which is
// what the fallback date needs.
void touch(const QString& path, const QDateTime& when)
{
    utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ::utime(path.toLocal8Bit().constData(), &times);
}

// The backup folder of the fixture home with one backup of each kind.
QString backups(const Fixture& f)
{
    const QString dir = IPhoneManager::backupDir();
    Fixture::writePlist(dir + "/full/Info.plist",
                        QVariantMap{{"Device Name", "Alice's iPhone"},
                                    {"Product Name", "iPhone 15 Pro"},
                                    {"Product Type", "iPhone16,1"},
                                    {"Product Version", "17.4"},
                                    {"Last Backup Date", utc(2024, 5, 1)}},
                        false);
    Fixture::writeSized(dir + "/full/Manifest.db", 100000);
    // Every value but the name has the wrong type: numbers for the product and the version, text
    // for the date. The date then has to come from the folder, 2022, and not from the text, 2023.
    Fixture::writePlist(dir + "/binary/Info.plist",
                        QVariantMap{{"Device Name", "Work iPad"},
                                    {"Product Name", 7},
                                    {"Product Version", 16},
                                    {"Last Backup Date", "2023-01-01"}},
                        true);
    // Without a device name the folder's own name is shown, and the product type takes the place
    // of the product name.
    Fixture::writePlist(dir + "/typeonly/Info.plist", QVariantMap{{"Product Type", "iPhone14,5"}}, true);
    // Cut off in the middle, so the parser gets nothing from it although the file exists.
    Fixture::write(dir + "/malformed/Info.plist", "<plist><dict><key>Device Name</key>");
    Fixture::mkdir(dir + "/none");
    Fixture::write(dir + "/.DS_Store", "stray");
    Fixture::mkdir(f.inHome("elsewhere"));
    // The link leads to a real folder, so a listing that follows links would show a sixth backup.
    Fixture::symlink(f.inHome("elsewhere"), dir + "/linked");
    // These come after all writes. Each date differs, which makes the expected order unambiguous:
    // 2024 from the plist, then 2023, 2022, 2021 and 2020 from the folders.
    touch(dir + "/binary", utc(2022, 6, 1));
    touch(dir + "/typeonly", utc(2023, 6, 1));
    touch(dir + "/malformed", utc(2021, 6, 1));
    touch(dir + "/none", utc(2020, 6, 1));
    return dir;
}

} // namespace

TEST(IPhoneBackups, ListingFallsBackAndSortsNewestFirst)
{
    Fixture f;
    const QString dir = backups(f);
    bool readable = false;
    const QList<IPhoneBackup> list = IPhoneManager::listBackups(dir, &readable);
    EXPECT_TRUE(readable);

    QStringList devices;
    for (const IPhoneBackup& b : list)
        devices.append(b.device);
    // The link and the stray file are not backups; a folder without a readable Info.plist is.
    EXPECT_EQ(devices, QStringList({"Alice's iPhone", "typeonly", "Work iPad", "malformed", "none"}));

    const IPhoneBackup& full = list[0];
    EXPECT_EQ(full.url, dir + "/full");
    EXPECT_EQ(full.model, "iPhone 15 Pro");
    EXPECT_EQ(full.ios, "17.4");
    EXPECT_EQ(full.date, utc(2024, 5, 1));
    // The total includes Info.plist as well as the 100000 bytes of the database, so it is compared
    // with a fresh measurement and a lower bound.
    EXPECT_EQ(full.size, FS::size(dir + "/full"));
    EXPECT_GE(full.size, 100000);

    EXPECT_EQ(list[1].model, "iPhone14,5");
    EXPECT_EQ(list[1].date, utc(2023, 6, 1));
    // Values of the wrong type count as absent.
    EXPECT_EQ(list[2].model, "");
    EXPECT_EQ(list[2].ios, "");
    EXPECT_EQ(list[2].date, utc(2022, 6, 1));
    EXPECT_EQ(list[3].model, "");
}

// An empty list alone cannot tell whether there are no backups or the folder may not be read; the
// flag makes that difference.
TEST(IPhoneBackups, ReadabilityOfTheBackupFolder)
{
    Fixture f;
    bool readable = false;
    EXPECT_TRUE(IPhoneManager::listBackups(IPhoneManager::backupDir(), &readable).isEmpty());
    EXPECT_TRUE(readable) << "a missing folder holds no backups";

    const QString dir = backups(f);
    // Refuses this one path without touching its permissions, which would not stop a test run as
    // root. The hook is shared by the process and is taken off right after the call.
    FS::setListableTest([dir](const QString& path) { return path != dir; });
    EXPECT_TRUE(IPhoneManager::listBackups(dir, &readable).isEmpty());
    FS::setListableTest(nullptr);
    EXPECT_FALSE(readable);
}

TEST(IPhoneBackups, UnreadableForAnOrdinaryUser)
{
    Fixture f;
    const QString dir = backups(f);
    // The way there is open to everyone; the folder itself only to its owner.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    // Walks from the parent up to the fixture's base, since every folder on the way needs the
    // execute right for another user to get through.
    for (QString up = QFileInfo(dir).path(); up.startsWith(f.base()); up = QFileInfo(up).path())
        QFile::setPermissions(up, open);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The outcome comes back as a number, 0 for an empty list marked unreadable. The flag starts
    // as true, so the call itself has to write false.
    const int code = runAsNobody([dir] {
        bool readable = true;
        const bool empty = IPhoneManager::listBackups(dir, &readable).isEmpty();
        return empty && !readable ? 0 : 1;
    });
    if (code == -1)
        GTEST_SKIP() << "cannot drop to nobody here";
    EXPECT_EQ(code, 0);
}

// Parts that are absent leave no separator behind, and with none at all the line is empty. Hours
// and minutes have two digits, month and day do not: 1 May at 9:05 becomes 5月1日 09:05.
TEST(IPhoneBackups, DetailLine)
{
    struct Row {
        QString model, ios;
        std::optional<QDateTime> date;
        QString detail;
    };
    const QDateTime when = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    const QList<Row> rows = {
        {"iPhone 15 Pro", "17.4", when, "iPhone 15 Pro · iOS 17.4 · 备份于 2024年5月1日 09:05"},
        {"", "", when, "备份于 2024年5月1日 09:05"},
        {"iPhone14,5", "", std::nullopt, "iPhone14,5"},
        {"", "16.1", std::nullopt, "iOS 16.1"},
        {"", "", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        IPhoneBackup b;
        b.model = row.model;
        b.ios = row.ios;
        b.date = row.date;
        EXPECT_EQ(b.detail(), row.detail);
    }
}

TEST(IPhoneBackups, TrashNamesTheDeviceAndTheSizeListedBeforeTheMove)
{
    IPhoneWorld w;
    const QString dir = backups(w.fixture);
    w.manager->loadBackups();
    w.settle();
    ASSERT_EQ(w.manager->backups().size(), 5);
    // A copy, because the manager's list is loaded again after the move and would no longer hold
    // this entry.
    const IPhoneBackup full = w.manager->backups().first();

    w.manager->trash(full);
    w.settle();
    ASSERT_TRUE(w.manager->message());
    EXPECT_TRUE(w.manager->message()->ok);
    // The size in the message is the listed one; at the old path there is nothing left to measure.
    EXPECT_EQ(
        w.manager->message()->text,
        QString("已把 Alice's iPhone 的备份移到废纸篓（%1），清空废纸篓后释放空间").arg(ByteCount::file(full.size)));
    EXPECT_FALSE(QFileInfo::exists(dir + "/full"));
    EXPECT_TRUE(QFileInfo::exists(w.fixture.inHome(".local/share/Trash/files/full/Info.plist")));
    EXPECT_EQ(w.manager->backups().size(), 4);

    // Gone already: the reason, with the path as the user knows it.
    w.manager->trash(full);
    // The copy still names the old path, so this second move has to fail. The message shortens the
    // home folder to a tilde.
    w.settle();
    ASSERT_TRUE(w.manager->message());
    EXPECT_FALSE(w.manager->message()->ok);
    EXPECT_TRUE(w.manager->message()->text.startsWith("~/Library/Application Support/MobileSync/Backup/full："))
        << w.manager->message()->text.toStdString();
}
