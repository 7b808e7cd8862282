#include "FileActions.h"
#include "EnvScope.h"
#include "FileActionNotice.h"
#include "FileManagerBus.h"
#include "Fixture.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int pendingWaits()
{
    return int(QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>().size());
}

// xdg-open children still running or not yet freed.
int openers()
{
    return int(QCoreApplication::instance()->findChildren<QProcess*>().size());
}

} // namespace

// The file manager shows the item; one that refuses, keeps silent or is missing
// gets the parent folder opened instead, the silent one within the time limit, and
// no wait is left behind in any case.
TEST(FileActions, RevealFallsBackToTheFolderWithinTheTimeLimit)
{
    FileManagerBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    ASSERT_TRUE(bus.connected());
    FakeFileManager manager;
    ASSERT_TRUE(bus.serve(manager));
    QDBusConnection& app = bus.app;
    QStringList opened;
    const auto record = [&](const QString& folder) { opened.append(folder); };
    const QString path = QStringLiteral("/home/me/Desktop/QueldaToolkit-diagnostics-2024-05-01T08-30-05.zip");
    const int before = pendingWaits();

    QSignalSpy asked(&manager, &FakeFileManager::asked);
    FileActions::reveal(path, app, record, 300);
    ASSERT_TRUE(asked.wait(patienceMs));
    EXPECT_EQ(manager.shown, (QList<QStringList>{{"file://" + path}}));
    // The answer ends the wait and its time limit with it: nothing opens after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pendingWaits() == before; }, patienceMs));
    EXPECT_TRUE(opened.isEmpty());

    for (const auto mode : {FakeFileManager::Mode::refuse, FakeFileManager::Mode::silent}) {
        manager.mode = mode;
        opened.clear();
        FileActions::reveal(path, app, record, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, patienceMs)) << int(mode);
        EXPECT_EQ(opened, QStringList{"/home/me/Desktop"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return pendingWaits() == before; }, patienceMs));
    }

    opened.clear();
    FileActions::reveal(path, QDBusConnection(QStringLiteral("none")), record);
    EXPECT_EQ(opened, QStringList{"/home/me/Desktop"});

    // A wait still open when the application quits belongs to it and goes with it.
    // Its answer would come after this test, so it reaches no local of the test, and
    // the test ends it itself.
    manager.mode = FakeFileManager::Mode::silent;
    const auto earlier = QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>();
    FileActions::reveal(
        path, app, [](const QString&) {}, 60000);
    EXPECT_EQ(pendingWaits(), before + 1);
    for (QDBusPendingCallWatcher* wait : QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>()) {
        if (!earlier.contains(wait))
            delete wait;
    }
}

// Without a file manager on the bus the folder goes to xdg-open, whose exit status
// decides: the page hears of every way it fails, with the item's path, and of none
// when it opened the folder.
TEST(FileActions, TheDesktopsOpenerIsBelievedOnlyWhenItSucceeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString log = dir.filePath(QStringLiteral("asked"));
    EnvScope path("PATH", bin.toLocal8Bit());
    const QString item = dir.filePath(QStringLiteral("Desktop/诊断 信息.zip"));
    FileActionNotice notice;

    struct Case {
        const char* body;   // of the fake xdg-open; empty for none on the search path
        const char* reason; // a part of the reason shown, or nothing for no report
    };
    const Case cases[] = {
        {"exit 0", nullptr},           {"echo 'xdg-open: no method available' >&2; exit 3", "没有能打开它的程序"},
        {"exit 4", "退出状态 4"},      {"exit 2", "已不存在"},
        {"kill -KILL $$", "意外退出"}, {"", "没有 xdg-open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        QFile::remove(bin + QStringLiteral("/xdg-open"));
        QFile::remove(log);
        if (*c.body) {
            QFile script(bin + QStringLiteral("/xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.toLocal8Bit() + "'\n" + c.body + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        notice.hide();
        QSignalSpy failed(&FileActions::reports(), &FileActions::Reports::failed);
        FileActions::reveal(item, QDBusConnection(QStringLiteral("none")));
        ASSERT_TRUE(QTest::qWaitFor([] { return openers() == 0; }, patienceMs));
        if (*c.body) {
            QFile asked(log);
            ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(asked.readAll()), dir.filePath(QStringLiteral("Desktop")) + u'\n');
        }
        if (!c.reason) {
            EXPECT_EQ(failed.size(), 0);
            EXPECT_TRUE(notice.isHidden());
            continue;
        }
        ASSERT_EQ(failed.size(), 1);
        EXPECT_FALSE(notice.isHidden());
        EXPECT_TRUE(notice.text().startsWith(QStringLiteral("无法在文件管理器中显示：")))
            << notice.text().toStdString();
        EXPECT_TRUE(notice.text().contains(QString::fromUtf8(c.reason))) << notice.text().toStdString();
        EXPECT_EQ(notice.path(), item);
    }
}
