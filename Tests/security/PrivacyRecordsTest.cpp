/*
 * Checks how permission records from a user database, a system database and the desktop's
 * permission store become one list of grants. The tests write rows into a fixture, call
 * SecurityCenter::readTCC() and compare each grant as a single line of text, so content and order
 * are checked together. A missing database and an unreadable one have different outcomes, covered
 * separately. The bus used by PermissionStore is set for the whole process, so the test that
 * changes it also puts it back.
 */
#include "FakePermissionStore.h"
#include "PermissionStore.h"
#include "PrivateBus.h"
#include "SecurityFixtures.h"

#include <QDirIterator>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

const QString camera = "kTCCServiceCamera";
const QString screen = "kTCCServiceScreenCapture";

// service|client|allowed|appURL or -|name|system
QStringList describe(const QList<PrivacyGrant>& grants)
{
    QStringList out;
    // mid(11) cuts the common prefix "kTCCService", so kTCCServiceCamera reads as Camera.
    for (const PrivacyGrant& g : grants)
        out << QStringList{g.service.mid(11),      g.client, g.allowed ? "allowed" : "denied",
                           g.appURL.value_or("-"), g.name,   g.systemDB ? "system" : "user"}
                   .join('|');
    return out;
}

} // namespace

TEST(PrivacyRecords, BothDatabasesMergedNamedAndSorted)
{
    Fixture fx;
    // The folder name contains ".app" twice. Both are dropped for display, which gives "Note
    // Tools".
    const QString editor = installApp(fx.inRoot("/Applications/Note.app Tools.app"), "com.example.editor");
    // The two viewers test the order of numbers in names: 9 must come before 10, though plain text
    // comparison would put "10" first.
    const QString viewer = installApp(fx.inHome("Applications/Viewer 10.app"), "com.example.viewer10");
    const QString viewer9 = installApp(fx.inHome("Applications/Viewer 9.app"), "com.example.viewer9");
    // A client can also be a path. This program exists, while the next path is never created and
    // has to be reported as a leftover.
    const QString tool = Fixture::write(fx.base() + "/bin/tool", "#!/bin/sh\n");
    const QString gone = fx.base() + "/bin/deleted";
    // The last value decides: 2 and 3 count as allowed, 0 as denied. The Ubiquity row, the rows
    // without a client or service, and the one whose client is a blob yield no grant.
    writeTcc(userTcc(fx),
             {
                 {camera, "com.example.editor", 0, 2},
                 {camera, "com.example.viewer10", 0, 2},
                 {camera, "com.example.viewer9", QVariant(), 3},
                 {"kTCCServiceMicrophone", "com.example.gone", 0, 0},
                 {"kTCCServiceUbiquity", "com.example.editor", 0, 2},
                 {screen, tool, 1, 2},
                 {screen, gone, 1, 2},
                 {camera, QVariant(), 0, 2},
                 {QVariant(), "com.example.editor", 0, 2},
                 {camera, "com.example.both", 0, 0},
                 {camera, QByteArray("com.example.blob"), 0, 2},
             });
    // com.example.both is denied in the user database and allowed here. One grant remains, the
    // system's. The second row has no values at all and reads as denied, and its apostrophe must
    // survive the reading.
    writeTcc(systemTcc(fx),
             {
                 {camera, "com.example.both", 0, 2},
                 {"kTCCServiceAccessibility", "com.example.it's", QVariant(), QVariant()},
             });

    const auto [grants, error] = SecurityCenter::readTCC();
    EXPECT_EQ(error, std::nullopt);
    // Sorted by displayed name without regard to case, so "deleted" comes before "Note Tools" and
    // "tool" before "Viewer 9". The vanished program keeps its path as location, while an
    // application that is not installed has none.
    EXPECT_EQ(describe(grants),
              (QStringList{
                  "Camera|com.example.both|allowed|-|com.example.both（未安装，权限记录残留）|system",
                  "Microphone|com.example.gone|denied|-|com.example.gone（未安装，权限记录残留）|user",
                  "Accessibility|com.example.it's|denied|-|com.example.it's（未安装，权限记录残留）|system",
                  "ScreenCapture|" + gone + "|allowed|" + gone + "|deleted（程序已不存在，权限记录残留）|user",
                  "Camera|com.example.editor|allowed|" + editor + "|Note Tools|user",
                  "ScreenCapture|" + tool + "|allowed|" + tool + "|tool|user",
                  "Camera|com.example.viewer9|allowed|" + viewer9 + "|Viewer 9|user",
                  "Camera|com.example.viewer10|allowed|" + viewer + "|Viewer 10|user",
              }));
}

TEST(PrivacyRecords, OneReadableDatabaseIsEnough)
{
    Fixture fx;
    writeTcc(systemTcc(fx), {{camera, "com.example.a", 0, 2}});
    Fixture::mkdir(userTcc(fx)); // something that is no database stands at the user's path
    // The user's path cannot be read as a database, but the system's record came through, so no
    // error is raised.
    auto [grants, error] = SecurityCenter::readTCC();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(grants.size(), 1);

    // Now neither path holds a database. The error appears only when nothing could be read.
    QFile::remove(systemTcc(fx));
    Fixture::write(systemTcc(fx), "not a database");
    std::tie(grants, error) = SecurityCenter::readTCC();
    EXPECT_TRUE(grants.isEmpty());
    EXPECT_EQ(error, "需要“完全磁盘访问权限”才能读取系统的权限记录。");
}

TEST(PrivacyRecords, AFreshHomeHasNoRecordsNoErrorAndGetsNoDatabase)
{
    Fixture fx;
    // Here neither database exists, which is different from one that is present but unreadable:
    // the list is empty and there is no error.
    const auto [grants, error] = SecurityCenter::readTCC();
    EXPECT_TRUE(grants.isEmpty());
    EXPECT_EQ(error, std::nullopt) << "nothing to read is no matter of access";
    QStringList made;
    // Hidden entries are included, because a database or folder created in passing could sit under
    // a dotted name.
    for (QDirIterator it(fx.home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        made << it.next();
    EXPECT_EQ(made, QStringList()) << "a read writes nothing into the home";
}

TEST(PrivacyRecords, TheDesktopsPermissionStoreGivesCameraMicrophoneAndScreenCapture)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon";
    Fixture fx;
    // This entry makes Cheese an installed application with a name to show. The other identifiers
    // have none and are marked as leftovers.
    Fixture::write(fx.inHome(".local/share/applications/org.example.Cheese.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Cheese\nExec=cheese\n");
    // A database record beside the store, to see that both sources end up in one list.
    writeTcc(userTcc(fx), {{"kTCCServiceMicrophone", "com.example.recorder", 0, 2}});
    QDBusConnection desktop = bus.connect("desktop");
    FakePermissionStore store;
    // The speakers table gives no grant. The empty client stands for programs outside the sandbox
    // and gets a fixed name, and "no" becomes a denied grant.
    store.entries = {
        {"devices/camera", {{"org.example.Cheese", {"yes"}}, {"org.example.Denied", {"no"}}}},
        {"devices/microphone", {{"org.example.Cheese", {"yes"}}}},
        {"devices/speakers", {{"org.example.Cheese", {"yes"}}}},
        {"screenshot/screenshot", {{"", {"yes"}}, {"org.example.Gone", {"yes"}}}},
    };
    // The store and the reader use separate connections, so the requests really travel over the
    // private bus.
    ASSERT_TRUE(store.serve(desktop));
    PermissionStore::setBus(bus.connect("app"));

    // Read as a load reads it, off the main thread, where the store answers.
    QFuture<SecurityCenter::Records> read = QtConcurrent::run([] { return SecurityCenter::readTCC(); });
    // waitFor keeps the main thread's events running so the fake store can reply. Calling result()
    // straight away would block that thread while the read waits for its answer.
    ASSERT_TRUE(waitFor([&] { return read.isFinished(); }));
    const auto [grants, error] = read.result();
    EXPECT_EQ(error, std::nullopt);
    // Grants from the store have no location, even for an installed application. Names decide the
    // order again, and Cheese's camera grant comes before its microphone grant.
    EXPECT_EQ(describe(grants),
              (QStringList{
                  "Camera|org.example.Cheese|allowed|-|Cheese|user",
                  "Microphone|org.example.Cheese|allowed|-|Cheese|user",
                  "Microphone|com.example.recorder|allowed|-|com.example.recorder（未安装，权限记录残留）|user",
                  "Camera|org.example.Denied|denied|-|org.example.Denied（未安装，权限记录残留）|user",
                  "ScreenCapture|org.example.Gone|allowed|-|org.example.Gone（未安装，权限记录残留）|user",
                  "ScreenCapture||allowed|-|沙盒以外的应用|user",
              }));

    // The store's grants are the store's to keep: the clean-up leaves them alone.
    SecurityCenter center(SecurityCenter::Sources::system());
    center.load();
    ASSERT_TRUE(waitFor([&] { return !center.loading(); }));
    EXPECT_EQ(center.grants().size(), 6);
    // Denied and Gone are labelled as leftovers too, but they come from the store. Only the
    // database record is offered for removal.
    EXPECT_EQ(center.orphanClients(), QStringList{"com.example.recorder"});

    // Points the store away from the private bus, which ends with this test. Later tests would
    // otherwise inherit the connection.
    PermissionStore::setBus(QDBusConnection(QStringLiteral("none")));
}
