/*
 * Checks the defaults and change signals of Prefs and the single line that LaunchLog writes. Each
 * test builds a Fixture first, which supplies the home folder in which the paths are then
 * expected.
 */
#include "Prefs.h"
#include "Fixture.h"
#include "LaunchLog.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Prefs, DefaultRoots)
{
    Fixture fx;
    Fixture::mkdir(fx.inHome("Documents"));
    Prefs prefs;
    const QString h = fx.home();
    EXPECT_EQ(prefs.invalidRoots(), (QStringList{h + "/Desktop", h + "/Documents", h + "/Downloads"}));
    EXPECT_EQ(prefs.dupRoots(), (QStringList{h + "/Pictures", h + "/Desktop", h + "/Documents", h + "/Downloads"}));
    EXPECT_EQ(prefs.photoRoots(), (QStringList{h + "/Pictures", h + "/Desktop", h + "/Downloads", h + "/Documents"}));
    EXPECT_EQ(prefs.devRoots(), (QStringList{h + "/Documents"}));
    EXPECT_EQ(prefs.dupMinSize(), 102400);
    EXPECT_EQ(prefs.shotDays(), 0);

    // A developer folder created later is not added during the same run.
    Fixture::mkdir(fx.inHome("Projects"));
    EXPECT_EQ(prefs.devRoots(), (QStringList{h + "/Documents"}));
    // A new Prefs looks at the disk again and finds Projects, which goes ahead of Documents.
    EXPECT_EQ(Prefs().devRoots(), (QStringList{h + "/Projects", h + "/Documents"}));
}

TEST(Prefs, SettersNotifyOnlyOnChange)
{
    Fixture fx;
    Prefs prefs;
    QSignalSpy spy(&prefs, &Prefs::dupMinSizeChanged);
    // This is the default already in place, so setting it changes nothing. If the default changes,
    // this number has to follow.
    prefs.setDupMinSize(102400);
    EXPECT_EQ(spy.count(), 0);
    prefs.setDupMinSize(5);
    EXPECT_EQ(spy.count(), 1);
}

TEST(LaunchLog, OneLineReplacingThePreviousFile)
{
    Fixture fx;
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(LaunchLog::line(when, true), "2024-03-05 07:08:09 +0000 launched fullDiskAccess=true\n");
    // The same instant reads 08:08:09 one hour east, yet the line has to give it in UTC.
    EXPECT_EQ(LaunchLog::line(when.toOffsetFromUtc(3600), false),
              "2024-03-05 07:08:09 +0000 launched fullDiskAccess=false\n");

    // Without ~/Library/Logs nothing is written and nothing is created.
    EXPECT_FALSE(LaunchLog::write(when, false));
    EXPECT_FALSE(QFile::exists(fx.inHome("Library/Logs")));

    // The old file is far longer than one line, so a write that did not truncate it would leave a
    // tail behind. It also brings the folder into being, which lets the next write succeed.
    Fixture::write(LaunchLog::path(), QByteArray(5000, 'x') + "\nold\nlines\n");
    EXPECT_TRUE(LaunchLog::write(when, false));
    QFile f(LaunchLog::path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "2024-03-05 07:08:09 +0000 launched fullDiskAccess=false\n");
}
