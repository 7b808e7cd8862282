#include "Fixture.h"
#include "TrashOpener.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A D-Bus daemon of the test's own, so the test can play the desktop's file manager
// without touching the session's.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool ok() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// The desktop's file manager: records what it was asked to show, or refuses.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    bool refuse = false;
    QList<QStringList> shown;

public slots:
    void ShowFolders(const QStringList& uris, const QString&)
    {
        if (refuse) {
            sendErrorReply(QDBusError::NotSupported, "no such scheme");
            return;
        }
        shown.append(uris);
        emit asked();
    }

signals:
    void asked();
};

} // namespace

TEST(TrashOpener, FileManagerShowsTheTrashElseItsFolderOpens)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    QDBusConnection app = bus.connect("app");
    QDBusConnection desktop = bus.connect("desktop");
    ASSERT_TRUE(app.isConnected() && desktop.isConnected());

    Fixture fx;
    QStringList opened;
    const auto record = [&](const QString& folder) { opened.append(folder); };
    const QString files = fx.inHome(".local/share/Trash/files");

    // No file manager on the bus: the Trash folder opens, made for the purpose.
    TrashOpener::open(app, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{files});
    struct stat st {};
    ASSERT_EQ(::stat(fx.inHome(".local/share/Trash").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(files).isDir());

    // A file manager: it shows the Trash itself, and nothing else opens.
    FakeFileManager manager;
    ASSERT_TRUE(desktop.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.FileManager1"));
    opened.clear();
    QSignalSpy asked(&manager, &FakeFileManager::asked);
    TrashOpener::open(app, record);
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(manager.shown, QList<QStringList>{{"trash:///"}});
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());

    // A file manager that cannot show it: the folder again.
    manager.refuse = true;
    TrashOpener::open(app, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{files});

    // No session bus at all.
    opened.clear();
    TrashOpener::open(QDBusConnection("none"), record);
    EXPECT_EQ(opened, QStringList{files});
}

#include "TrashOpenerTest.moc"
