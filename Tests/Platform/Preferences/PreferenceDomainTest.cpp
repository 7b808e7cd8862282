#include "PreferenceDomain.h"
#include "FileSystemFaults.h"
#include "Fixture.h"
#include "Plist.h"
#include "Pools.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Each test uses a domain name of its own, since domain objects live for the process.
PreferenceDomain& fresh(const char* name)
{
    return PreferenceDomain::named(QString::fromLatin1(name));
}

} // namespace

// The application's own settings are written to the Linux settings folder, never
// into a ~/Library; a file an earlier version left in ~/Library/Preferences is read
// until the first change, which writes its values to the new place and leaves it.
TEST(PreferenceDomain, TheApplicationsSettingsLiveInTheSettingsFolder)
{
    Fixture fx;
    PreferenceDomain& own = Defaults::standard();
    EXPECT_EQ(own.filePath(), fx.inHome(".config/QueldaToolkit/com.quelda.toolkit.plist"));
    own.set("showFloating", true);
    own.flush();
    EXPECT_TRUE(Plist::readDictionary(own.filePath()).value_or(QVariantMap()).value("showFloating").toBool());
    EXPECT_FALSE(QFile::exists(fx.inHome("Library")));

    QFile::remove(own.filePath());
    const QString earlier = fx.inHome("Library/Preferences/com.quelda.toolkit.plist");
    Fixture::writePlist(earlier, QVariantMap{{"onboarded", true}});
    const QByteArray earlierBytes = Fixture::read(earlier);
    EXPECT_TRUE(own.boolValue("onboarded"));
    EXPECT_FALSE(own.boolValue("showFloating"));
    own.set("showMenuBar", false);
    own.flush();
    const QVariantMap moved = Plist::readDictionary(own.filePath()).value_or(QVariantMap());
    EXPECT_TRUE(moved.value("onboarded").toBool());
    EXPECT_FALSE(moved.value("showMenuBar", true).toBool());
    EXPECT_EQ(Fixture::read(earlier), earlierBytes);
    // From now on the new file is the one read.
    Fixture::writePlist(earlier, QVariantMap{});
    EXPECT_TRUE(own.boolValue("onboarded"));

    // XDG_CONFIG_HOME moves the folder.
    qputenv("XDG_CONFIG_HOME", fx.inHome("elsewhere").toLocal8Bit());
    EXPECT_EQ(own.filePath(), fx.inHome("elsewhere/QueldaToolkit/com.quelda.toolkit.plist"));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(PreferenceDomain, KeepsTypesAcrossAWriteAndAReread)
{
    Fixture fx;
    auto& d = fresh("test.types");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    d.set("flag", true);
    d.set("count", qint64(42));
    d.set("negative", qint64(-5));
    d.set("ratio", 0.25);
    d.set("name", QStringLiteral("中文"));
    d.set("blob", QByteArray("\x00\x01\xff", 3));
    d.set("when", when);
    d.set("list", QVariantList{QStringLiteral("a"), qint64(2)});
    d.set("map", QVariantMap{{"k", false}});
    d.flush();

    auto reread = Plist::readDictionary(d.filePath());
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(reread->value("count").toLongLong(), 42);
    EXPECT_EQ(reread->value("negative").toLongLong(), -5);
    EXPECT_DOUBLE_EQ(reread->value("ratio").toDouble(), 0.25);
    EXPECT_EQ(reread->value("name").toString(), QStringLiteral("中文"));
    EXPECT_EQ(reread->value("blob").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reread->value("when").toDateTime(), when);
    EXPECT_EQ(reread->value("list").toList().at(1).toLongLong(), 2);
    EXPECT_EQ(reread->value("map").toMap().value("k").typeId(), QMetaType::Bool);

    // The file is binary on write; an XML file of the same values reads the same.
    QFile f(d.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("bplist"));
    f.close();
    Fixture::writePlist(d.filePath(), QVariantMap{{"flag", true}, {"count", 7}}, /*binary*/ false);
    EXPECT_TRUE(d.isBool("flag"));
    EXPECT_EQ(d.integer("count"), 7);
}

TEST(PreferenceDomain, RegistrationDomainAndCoercingReads)
{
    Fixture fx;
    auto& d = fresh("test.coerce");
    d.registerDefaults({{"showMenuBar", true}, {"level", 3}});
    EXPECT_TRUE(d.boolValue("showMenuBar"));
    EXPECT_TRUE(d.isBool("showMenuBar"));
    EXPECT_EQ(d.integer("level"), 3);
    EXPECT_FALSE(d.persistentDomain().contains("showMenuBar"));

    d.set("showMenuBar", false);
    EXPECT_FALSE(d.boolValue("showMenuBar"));
    d.remove("showMenuBar");
    EXPECT_TRUE(d.boolValue("showMenuBar"));

    d.set("text", QStringLiteral("YES"));
    d.set("number", 1);
    d.set("numText", QStringLiteral(" 12abc"));
    d.set("real", 2.9);
    EXPECT_TRUE(d.boolValue("text"));
    EXPECT_TRUE(d.boolValue("number"));
    EXPECT_FALSE(d.isBool("number"));
    EXPECT_EQ(d.integer("numText"), 12);
    EXPECT_EQ(d.integer("real"), 2);
    EXPECT_EQ(d.string("number").value_or(QString()), QStringLiteral("1"));
    EXPECT_FALSE(d.string("missing").has_value());
    EXPECT_FALSE(d.array("text").has_value());
    EXPECT_FALSE(d.boolValue("missing"));
}

TEST(PreferenceDomain, ACorruptFileReadsEmptyAndIsKeptAside)
{
    Fixture fx;
    auto& d = fresh("test.corrupt");
    Fixture::write(d.filePath(), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    EXPECT_FALSE(d.exists());
    EXPECT_TRUE(d.persistentDomain().isEmpty());
    // Reading never rewrites it.
    EXPECT_FALSE(QFile::exists(d.filePath() + ".corrupt"));

    QSignalSpy spy(&d, &PreferenceDomain::changed);
    d.set("fresh", 1);
    EXPECT_EQ(spy.count(), 1);
    d.flush();
    QFile aside(d.filePath() + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().contains("<key>a</key>"));
    EXPECT_EQ(d.integer("fresh"), 1);

    // Setting the same value again changes nothing and says nothing.
    d.set("fresh", 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(PreferenceDomain, SeesChangesMadeToTheFileByOthers)
{
    Fixture fx;
    auto& d = fresh("test.external");
    d.set("a", 1);
    d.flush();
    Fixture::writePlist(d.filePath(), QVariantMap{{"a", 2}, {"b", QStringLiteral("x")}});
    EXPECT_EQ(d.integer("a"), 2);
    EXPECT_EQ(d.string("b").value_or(QString()), QStringLiteral("x"));
}

TEST(PreferenceDomain, AnAbsoluteSuiteNameIsASystemFile)
{
    Fixture fx;
    PreferenceDomain& d = PreferenceDomain::named("/Library/Preferences/test.system.domain");
    EXPECT_EQ(d.filePath(), fx.inRoot("/Library/Preferences/test.system.domain.plist"));
    EXPECT_FALSE(d.exists());
    Fixture::writePlist(d.filePath(), QVariantMap{{"GuestEnabled", true}});
    EXPECT_TRUE(d.exists());
    EXPECT_TRUE(d.boolValue("GuestEnabled"));
}

// A change of the application's own domain is seen at once but written on the
// pool, never on the caller's thread; changes made while the pool is busy are
// written together, and flush() puts the last of them on disk.
TEST(PreferenceDomain, WritesLeaveTheCallersThreadAndCoalesce)
{
    Fixture fx;
    PreferenceDomain& d = Defaults::standard();
    // Every thread of the pool waits, so no write can run until the test lets it.
    QThreadPool& pool = Pools::tasks();
    QSemaphore started, release;
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool.start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(threads);

    QSignalSpy spy(&d, &PreferenceDomain::changed);
    for (int i = 1; i <= 50; ++i)
        d.set("count", i);
    EXPECT_EQ(spy.count(), 50);
    EXPECT_EQ(d.integer("count"), 50);
    EXPECT_TRUE(d.exists());
    EXPECT_FALSE(QFile::exists(d.filePath()));
    // Another application's domain is on disk before set() returns, pool or not:
    // that application reads the file.
    auto& other = fresh("test.other.application");
    other.set("tile", 1);
    EXPECT_TRUE(QFile::exists(other.filePath()));

    // The file written elsewhere meanwhile does not undo a change still to be written.
    Fixture::writePlist(d.filePath(), QVariantMap{{"count", 7}});
    EXPECT_EQ(d.integer("count"), 50);

    d.flush();
    EXPECT_EQ(Plist::readDictionary(d.filePath()).value_or(QVariantMap()).value("count").toLongLong(), 50);
    release.release(threads);
    pool.waitForDone();
    EXPECT_EQ(d.integer("count"), 50);
    // A change by someone else after the last write is read again.
    Fixture::writePlist(d.filePath(), QVariantMap{{"count", 8}});
    EXPECT_EQ(d.integer("count"), 8);
}

// On a full disk a change never empties a domain's file: the file keeps its values,
// the domain reads them again, and the failure is said with the file's path. Both
// kinds of domain: another application's, written at once, and the application's
// own, written on the pool.
TEST(PreferenceDomain, AFullDiskKeepsTheFileAndSaysSo)
{
    Fixture fx;
    auto& dock = fresh("test.full.dock");
    PreferenceDomain& own = Defaults::standard();
    FullDisk disk(fx.inHome("Library/Preferences"));
    FullDisk ownDisk(QFileInfo(own.filePath()).path());
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << disk.unavailable().toStdString();
    dock.set("tiles", QVariantList{QStringLiteral("a.app"), QStringLiteral("b.app")});
    own.set("showMenuBar", false);
    own.flush();
    const QByteArray dockBefore = Fixture::read(dock.filePath());
    const QByteArray ownBefore = Fixture::read(own.filePath());
    ASSERT_FALSE(dockBefore.isEmpty());
    ASSERT_FALSE(ownBefore.isEmpty());
    disk.fill();
    ownDisk.fill();

    QSignalSpy failed(&PreferenceWriteFailures::shared(), &PreferenceWriteFailures::failed);
    dock.set("tiles", QVariantList{});
    own.set("showMenuBar", true);
    own.flush();
    ASSERT_TRUE(waitFor([&] { return failed.size() >= 2; }));
    EXPECT_EQ(Fixture::read(dock.filePath()), dockBefore);
    EXPECT_EQ(Fixture::read(own.filePath()), ownBefore);
    const QSet<QString> paths{failed[0][0].toString(), failed[1][0].toString()};
    EXPECT_EQ(paths, (QSet<QString>{dock.filePath(), own.filePath()}));
    EXPECT_EQ(failed[0][1].toInt(), ENOSPC);
    // What the domains hold is what the disk holds.
    EXPECT_EQ(dock.array("tiles").value_or(QVariantList()).size(), 2);
    EXPECT_FALSE(own.boolValue("showMenuBar"));
}
