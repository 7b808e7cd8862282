#include "TrashOpener.h"
#include "FileManagerBus.h"
#include "Fixture.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file manager's answers still on their way back.
int pendingAnswers()
{
    return int(QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>().size());
}

} // namespace

TEST(TrashOpener, FileManagerShowsTheTrashElseItsFolderOpens)
{
    FileManagerBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    ASSERT_TRUE(bus.connected());
    QDBusConnection& app = bus.app;

    Fixture fx;
    QStringList opened;
    const auto record = [&](const QString& folder) { opened.append(folder); };
    const QString files = fx.inHome(".local/share/Trash/files");

    // No file manager on the bus: the Trash folder opens, made for the purpose.
    TrashOpener::open(app, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, patienceMs));
    EXPECT_EQ(opened, QStringList{files});
    struct stat st {};
    ASSERT_EQ(::stat(fx.inHome(".local/share/Trash").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(files).isDir());

    // A file manager: it shows the Trash itself, and nothing else opens.
    FakeFileManager manager;
    ASSERT_TRUE(bus.serve(manager));
    opened.clear();
    QSignalSpy asked(&manager, &FakeFileManager::asked);
    TrashOpener::open(app, record);
    ASSERT_TRUE(asked.wait(patienceMs));
    EXPECT_EQ(manager.shown, QList<QStringList>{{"trash:///"}});
    // Once the answer has come back, nothing else opens.
    ASSERT_TRUE(waitFor([] { return pendingAnswers() == 0; }));
    EXPECT_TRUE(opened.isEmpty());

    // A file manager that cannot show it: the folder again.
    manager.mode = FakeFileManager::Mode::refuse;
    TrashOpener::open(app, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, patienceMs));
    EXPECT_EQ(opened, QStringList{files});

    // No session bus at all.
    opened.clear();
    TrashOpener::open(QDBusConnection("none"), record);
    EXPECT_EQ(opened, QStringList{files});
}
