#include "FileActions.h"
#include "FileManagerBus.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int pendingWaits()
{
    return int(QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>().size());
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
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(manager.shown, (QList<QStringList>{{"file://" + path}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pendingWaits() == before; }, 2000));
    QTest::qWait(400);
    EXPECT_TRUE(opened.isEmpty());

    for (const auto mode : {FakeFileManager::Mode::refuse, FakeFileManager::Mode::silent}) {
        manager.mode = mode;
        opened.clear();
        FileActions::reveal(path, app, record, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000)) << int(mode);
        EXPECT_EQ(opened, QStringList{"/home/me/Desktop"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return pendingWaits() == before; }, 2000));
    }

    opened.clear();
    FileActions::reveal(path, QDBusConnection(QStringLiteral("none")), record);
    EXPECT_EQ(opened, QStringList{"/home/me/Desktop"});

    // A wait still open when the application quits belongs to it and goes with it.
    manager.mode = FakeFileManager::Mode::silent;
    FileActions::reveal(path, app, record, 60000);
    EXPECT_EQ(pendingWaits(), before + 1);
}
