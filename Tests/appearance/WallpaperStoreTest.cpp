#include "WallpaperManager.h"

#include "CleanPreferences.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "Plist.h"
#include "Tools.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QVariantMap idle(const QString& marker)
{
    return {{QStringLiteral("Content"), QVariantMap{{QStringLiteral("Choices"), QVariantList{marker}}}},
            {QStringLiteral("Keep"), marker}};
}

QVariantMap at(const QVariantMap& m, const QStringList& keys)
{
    QVariantMap cur = m;
    for (const QString& k : keys)
        cur = cur.value(k).toMap();
    return cur;
}

struct StoreTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    WallpaperManager m;
    StoreTest() { Tools::clearRecordedRequests(); }
    QVariantMap store() { return Plist::readDictionary(WallpaperManager::storeIndex()).value_or(QVariantMap{}); }
};

} // namespace

TEST_F(StoreTest, EveryIdleEntryInNestedDictionariesGetsThePicture)
{
    const QVariantMap original{
        {QStringLiteral("A"),
         QVariantMap{{QStringLiteral("B"),
                      QVariantMap{{QStringLiteral("C"), QVariantMap{{QStringLiteral("Idle"), idle("deep")}}}}}}},
        {QStringLiteral("Idle"), idle("top")},
        {QStringLiteral("List"), QVariantList{QVariantMap{{QStringLiteral("Idle"), idle("array")}}}},
        {QStringLiteral("Shell"),
         QVariantMap{{QStringLiteral("Idle"),
                      QVariantMap{{QStringLiteral("Inner"), QVariantMap{{QStringLiteral("Idle"), idle("inner")}}}}}}},
        {QStringLiteral("Other"), 7},
    };
    Fixture::writePlist(WallpaperManager::storeIndex(), original);
    const QByteArray bytes = [] {
        QFile f(WallpaperManager::storeIndex());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const QString picture = fixture.inHome(QStringLiteral("My Pictures/a b.jpg"));
    EXPECT_EQ(m.setScreensaver(picture), std::nullopt);
    const QVariantMap s = store();
    for (const QStringList& path :
         {QStringList{"A", "B", "C", "Idle"}, QStringList{"Idle"}, QStringList{"Shell", "Idle", "Inner", "Idle"}}) {
        const QVariantMap entry = at(s, path);
        const QVariantList choices = entry.value("Content").toMap().value("Choices").toList();
        ASSERT_EQ(choices.size(), 1) << path.join('/').toStdString();
        const QVariantMap choice = choices.first().toMap();
        EXPECT_EQ(choice.value("Provider").toString(), QStringLiteral("com.apple.wallpaper.choice.image"));
        EXPECT_EQ(choice.value("Files").toList().size(), 0);
        const auto configuration = Plist::parse(choice.value("Configuration").toByteArray());
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->toMap().value("type").toString(), QStringLiteral("imageFile"));
        EXPECT_EQ(configuration->toMap().value("url").toMap().value("relative").toString(),
                  QStringLiteral("file://") + fixture.inHome(QStringLiteral("My%20Pictures/a%20b.jpg")));
        EXPECT_EQ(entry.value("LastSet").typeId(), QMetaType::QDateTime);
        EXPECT_FALSE(entry.value("Keep").toString().isEmpty());
    }
    EXPECT_EQ(s.value("List"), original.value("List"));
    EXPECT_EQ(s.value("Other").toLongLong(), 7);
    EXPECT_EQ(Tools::recordedRequests(), QStringList{QStringLiteral("killall WallpaperAgent")});

    // The backup is the store as first found, kept by a second change.
    const QByteArray backup = [] {
        QFile f(WallpaperManager::backupFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(backup, bytes);
    EXPECT_EQ(m.setScreensaver(fixture.inHome(QStringLiteral("other.jpg"))), std::nullopt);
    QFile again(WallpaperManager::backupFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}

TEST_F(StoreTest, StoresWithoutAnIdleEntryOrUnreadable)
{
    EXPECT_EQ(m.setScreensaver(QStringLiteral("/p.jpg")), QStringLiteral("读不到系统的壁纸配置"));
    Fixture::write(WallpaperManager::storeIndex(), "garbage");
    EXPECT_EQ(m.setScreensaver(QStringLiteral("/p.jpg")), QStringLiteral("读不到系统的壁纸配置"));
    Fixture::writePlist(WallpaperManager::storeIndex(), QVariantList{1});
    EXPECT_EQ(m.setScreensaver(QStringLiteral("/p.jpg")), QStringLiteral("读不到系统的壁纸配置"));

    const QVariantMap none{
        {QStringLiteral("Idle"), QVariantMap{{QStringLiteral("Content"), QStringLiteral("not a dictionary")}}},
        {QStringLiteral("List"), QVariantList{QVariantMap{{QStringLiteral("Idle"), idle("x")}}}}};
    Fixture::writePlist(WallpaperManager::storeIndex(), none);
    EXPECT_EQ(m.setScreensaver(QStringLiteral("/p.jpg")),
              QStringLiteral("系统配置里没有屏保项，请先在“系统设置 › 屏幕保护程序”里随便选一次"));
    EXPECT_EQ(store(), none);
    EXPECT_TRUE(Tools::recordedRequests().isEmpty());
}

TEST_F(StoreTest, RestorePutsTheBackupsIdleEntriesBack)
{
    m.restoreScreensaver();
    EXPECT_EQ(m.message(), (WallpaperManager::Message{false, QStringLiteral("没有找到原来的屏保备份")}));

    Fixture::writePlist(
        WallpaperManager::backupFile(),
        QVariantMap{{QStringLiteral("Idle"), QStringLiteral("was text")},
                    {QStringLiteral("Screen"), QVariantMap{{QStringLiteral("Idle"), idle("old")}}},
                    {QStringLiteral("OnlyInBackup"), QVariantMap{{QStringLiteral("Idle"), idle("b")}}}});
    Fixture::writePlist(WallpaperManager::storeIndex(),
                        QVariantMap{{QStringLiteral("Idle"), idle("new")},
                                    {QStringLiteral("Screen"), QVariantMap{{QStringLiteral("Idle"), idle("new")}}},
                                    {QStringLiteral("Extra"), QVariantMap{{QStringLiteral("Idle"), idle("extra")}}}});
    m.restoreScreensaver();
    EXPECT_EQ(m.message(), (WallpaperManager::Message{true, QStringLiteral("已恢复原来的屏保")}));
    const QVariantMap s = store();
    EXPECT_EQ(s.value("Idle").toString(), QStringLiteral("was text"));
    EXPECT_EQ(at(s, {"Screen", "Idle"}), idle("old"));
    EXPECT_EQ(at(s, {"Extra", "Idle"}), idle("extra"));
    EXPECT_FALSE(s.contains("OnlyInBackup"));
    EXPECT_TRUE(QFile::exists(WallpaperManager::backupFile()));
    EXPECT_EQ(Tools::recordedRequests(), QStringList{QStringLiteral("killall WallpaperAgent")});
}
