/*
 * Covers the basic promises of Trash::moveToTrash in a fixture's home: an item gets a free name
 * and an info file, parallel moves do not collide, and a move that is not permitted leaves the
 * item in place. Results are compared as errno values, with 0 for success.
 */
#include "Fixture.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <cerrno>
#include <gtest/gtest.h>

TEST(Trash, MovesWithInfoAndUniqueNames)
{
    Fixture fx;
    const QString a = Fixture::write(fx.inHome("Downloads/报告 #1.tar.gz"), "one");
    const QString b = Fixture::write(fx.inHome("Desktop/报告 #1.tar.gz"), "two");
    QString movedA, movedB;
    ASSERT_EQ(Trash::moveToTrash(a, &movedA), 0);
    ASSERT_EQ(Trash::moveToTrash(b, &movedB), 0);
    EXPECT_FALSE(QFile::exists(a));
    const QString trash = fx.inHome(".local/share/Trash");
    EXPECT_EQ(movedA, trash + "/files/报告 #1.tar.gz");
    EXPECT_EQ(movedB, trash + "/files/报告 #1 2.tar.gz");

    QFile info(trash + "/info/报告 #1.tar.gz.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.startsWith("[Trash Info]\nPath="));
    // The path is stored as percent-encoded UTF-8 bytes, so the space reads %20 and the # reads
    // %23.
    EXPECT_TRUE(text.contains("/Downloads/%E6%8A%A5%E5%91%8A%20%231.tar.gz\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nDeletionDate="));

    EXPECT_EQ(Trash::moveToTrash(fx.inHome("missing")), ENOENT);
}

TEST(Trash, ConcurrentMovesNeverShareAName)
{
    Fixture fx;
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << Fixture::write(fx.inHome(QString("d%1/same.txt").arg(i)), QByteArray::number(i));
    // All forty files are called same.txt, so two threads that picked a name before claiming it
    // could end up with the same one.
    const QList<int> results = QtConcurrent::blockingMapped(paths, [](const QString& p) { return Trash::moveToTrash(p); });
    for (int r : results)
        EXPECT_EQ(r, 0);
    EXPECT_EQ(QDir(fx.inHome(".local/share/Trash/files")).entryList(QDir::Files).size(), 40);
    EXPECT_EQ(QDir(fx.inHome(".local/share/Trash/info")).entryList(QDir::Files).size(), 40);
}

TEST(Trash, RefusesWhatTheUserMayNotMove)
{
    Fixture fx;
    const QString locked = fx.inHome("locked");
    Fixture::write(locked + "/item", "x");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Opening the parent folders to other users leaves the missing write permission on "locked" as
    // the only reason for EACCES.
    QFile::setPermissions(fx.base(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fx.base() + "/home", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fx.home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
    const QString item = locked + "/item";
    const int code = runAsNobody([&] { return Trash::moveToTrash(item); });
    // A negative code reports that the user could not be switched, which says nothing about the
    // Trash.
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, EACCES);
    EXPECT_TRUE(QFile::exists(item));
}
