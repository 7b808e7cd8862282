#include "ScreenshotScanner.h"
#include "FS.h"
#include "Fixture.h"
#include "PreferenceDomain.h"

#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(ScreenshotScanner, FindsByIndexAndPrefixesFiltersByAgeAndGroupsByMonth)
{
    Fixture fx;
    const QString d = fx.inHome("Desktop/");
    QStringList names;
    const QStringList prefixes = ScreenshotScanner::namePrefixes();
    EXPECT_EQ(prefixes.size(), 9);
    const QStringList folders = {"Desktop", "Downloads", "Documents", "Pictures", "Pictures/Screenshots"};
    for (int i = 0; i < prefixes.size(); ++i) {
        const QString name = prefixes[i] + QString(" 2024-03-0%1.png").arg(i + 1);
        Fixture::write(fx.inHome(folders[i % folders.size()] + "/" + name), "p");
        names << name;
    }
    Fixture::write(d + "screenshot lower.png", "p"); // only by the index
    Fixture::write(d + "Screenshot notes.txt", "t"); // by name, not an image
    Fixture::mkdir(d + "Screenshot folder/inside");  // a plain folder: never
    Fixture::write(d + "Screenshot folder/Screenshot in.png", "p");
    Fixture::mkdir(d + "Screenshot Tool.app/Contents"); // a package: listed, not chosen
    Fixture::write(d + ".Screenshot hidden.png", "p");
    Fixture::write(fx.base() + "/shots/CleanShot elsewhere.mov", "m");
    Fixture::write(fx.inHome("Library/Screenshot lib.png"), "p");
    Fixture::write(fx.inHome("Pictures/P.photoslibrary/originals/a.png"), "p");
    Fixture::write(fx.inHome("Pictures/Screenshots/old.png"), "p");
    Fixture::write(fx.base() + "/outside.png", "p");
    PreferenceDomain::named("com.apple.screencapture").set("location", fx.base() + "/shots");
    fx.fakeTool(
        "/usr/bin/mdfind",
        QString(
            "[ \"$1\" = -onlyin ] && [ \"$2\" = '%1' ] && [ \"$3\" = 'kMDItemIsScreenCapture == 1' ] || exit 1\n"
            "echo '%4screenshot lower.png'; echo '%2Screen Shot 2024-03-02.png'; echo;"
            "echo '%3/Library/Screenshot lib.png'; echo '%3/Pictures/P.photoslibrary/originals/a.png';"
            "echo '%3/gone.png'; echo '%3/Pictures/Screenshots/old.png';"
            // Answers outside the folder the index was asked about.
            "echo '%5/outside.png'; echo '%3/../outside.png'; echo '%3/Desktop/../../outside.png'; echo 'outside.png'")
            .arg(fx.home(), fx.inHome("Downloads/"), fx.home(), d, fx.base())
            .toUtf8());
    Fixture::write(fx.inHome("Downloads/Screen Shot 2024-03-02.png"), "p");

    const QDateTime now(QDate(2024, 4, 10), QTime(12, 0), Qt::UTC);
    QMap<QString, QDateTime> dates;
    dates["old.png"] = QDateTime(QDate(2023, 1, 15), QTime(12, 0), Qt::UTC);
    dates["Screenshot 2024-03-01.png"] = now.addDays(-8);
    dates["Screen Shot 2024-03-02.png"] = now.addDays(-6);
    dates["Screen Recording 2024-03-03.png"] = now.addDays(-7);
    ScreenshotScanner::Environment env;
    env.now = [now] { return now; };
    env.fileDate = [&](const QString& path) -> std::optional<QDateTime> {
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        return dates.contains(name) ? dates[name] : QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    };

    QStringList progress;
    const QList<CleanItem> all = ScreenshotScanner::scan(
        0, [&](const QString& t) { progress << t; }, env);
    QMap<QString, const CleanItem*> byName;
    for (const CleanItem& i : all)
        byName[i.title] = &i;
    QStringList expected = names;
    expected << "screenshot lower.png"
             << "Screenshot notes.txt"
             << "Screenshot Tool.app"
             << "CleanShot elsewhere.mov"
             << "old.png";
    expected.sort();
    QStringList got = byName.keys();
    got.sort();
    EXPECT_EQ(got, expected) << got.join("|").toStdString();
    EXPECT_EQ(all.size(), expected.size());
    EXPECT_EQ(all.last().title, "old.png");
    EXPECT_EQ(all.last().group.value_or(""), "2023 年 1 月");
    EXPECT_EQ(all.first().group.value_or(""), "2024 年 4 月");
    EXPECT_EQ(all.first().title, "Screen Shot 2024-03-02.png");
    for (int i = 1; i < all.size(); ++i)
        EXPECT_GE(*all[i - 1].date, *all[i].date);
    EXPECT_TRUE(byName["screenshot lower.png"]->preselected);
    EXPECT_TRUE(byName["CleanShot elsewhere.mov"]->preselected);
    EXPECT_FALSE(byName["Screenshot notes.txt"]->preselected);
    EXPECT_FALSE(byName["Screenshot Tool.app"]->preselected);
    EXPECT_TRUE(byName["old.png"]->preselected);
    EXPECT_EQ(progress.first(), "正在查找截图…");
    EXPECT_TRUE(progress.contains("扫描 ~/Pictures/Screenshots"));
    EXPECT_TRUE(progress.contains("扫描 " + fx.base() + "/shots"));

    // Seven days: 8 days old is listed, exactly 7 too, 6 days old not.
    QStringList week;
    for (const CleanItem& i : ScreenshotScanner::scan(7, {}, env))
        week << i.title;
    EXPECT_TRUE(week.contains("Screenshot 2024-03-01.png"));
    EXPECT_TRUE(week.contains("Screen Recording 2024-03-03.png"));
    EXPECT_FALSE(week.contains("Screen Shot 2024-03-02.png"));
    EXPECT_EQ(week.size(), all.size() - 1);
    PreferenceDomain::named("com.apple.screencapture").remove("location");
}

// A screenshot copied here (a restored backup) is born at the copy but keeps the
// date it was taken as its modification date: that date groups and ages it.
TEST(ScreenshotScanner, ACopiedScreenshotKeepsTheDateItWasTaken)
{
    Fixture fx;
    fx.fakeTool("/usr/bin/mdfind", "exit 0");
    const QString shot = Fixture::write(fx.inHome("Desktop/Screenshot 2024-03-05.png"), "p");
    const QDateTime taken(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
    const timespec times[2] = {{taken.toSecsSinceEpoch(), 0}, {taken.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, shot.toLocal8Bit().constData(), times, 0), 0);
    if (const auto birth = FS::creationDate(shot)) {
        EXPECT_GT(*birth, taken) << "the file system keeps the copy's own birth";
    }

    ScreenshotScanner::Environment env;
    env.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC); };
    const QList<CleanItem> old = ScreenshotScanner::scan(90, {}, env);
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].date, taken);
    EXPECT_EQ(old[0].group.value_or(""), "2024 年 3 月");
}
