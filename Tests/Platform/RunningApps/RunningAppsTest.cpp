#include "DesktopEntries.h"
#include "Fixture.h"
#include "RunningAppList.h"

#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString entry(const QString& body)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=X\n") + body + u'\n';
}

// Restores the machine's window closer when a test ends.
struct Closer {
    explicit Closer(RunningAppList::WindowCloser closer) { RunningAppList::setWindowCloser(std::move(closer)); }
    ~Closer() { RunningAppList::setWindowCloser({}); }
};

} // namespace

// Quitting never reaches an id of 0 or below, this process or another user's
// process; an application with windows is asked through the window manager, one
// without gets SIGTERM.
TEST(RunningAppList, TerminateAsksGentlyAndOnlyTheUsersOwn)
{
    Fixture fx;
    QList<qint32> asked;
    int windows = 0;
    Closer closer([&](qint32 pid) {
        asked.append(pid);
        return windows;
    });
    auto apps = RunningAppList::system();

    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint32 pid = qint32(child.processId());
    const QString folder = Fixture::mkdir(fx.inRoot(QStringLiteral("/proc/%1").arg(pid)));
    Fixture::mkdir(fx.inRoot(QStringLiteral("/proc/%1").arg(getpid())));

    EXPECT_FALSE(apps->terminate(0));
    EXPECT_FALSE(apps->terminate(-1));
    EXPECT_FALSE(apps->terminate(qint32(getpid())));
    EXPECT_FALSE(apps->terminate(pid + 100000)); // no such process
    uid_t nobody = 0;
    gid_t group = 0;
    if (nobodyIds(&nobody, &group) && nobody != getuid()) {
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), nobody, group), 0);
        EXPECT_FALSE(apps->terminate(pid));
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), getuid(), getgid()), 0);
    }
    EXPECT_TRUE(asked.isEmpty());

    windows = 2;
    EXPECT_TRUE(apps->terminate(pid));
    EXPECT_EQ(asked, QList<qint32>{pid});
    EXPECT_FALSE(child.waitForFinished(200)); // its windows were asked; no signal

    windows = 0;
    EXPECT_TRUE(apps->terminate(pid));
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
}

// A running application's icon comes from its desktop entry: by window class, by
// the entry's name, else by the program its Exec line starts; the user's entries
// win, hidden ones count as deleted, new entries are seen.
TEST(DesktopEntries, IconOfTheMatchingEntry)
{
    Fixture fx;
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/usr/share");
    const QString system = fx.inRoot("/usr/share/applications/");
    const QString user = fx.inHome(".local/share/applications/");
    qputenv("XDG_DATA_HOME", fx.inHome(".local/share").toLocal8Bit());
    Fixture::write(system + "org.gnome.Terminal.desktop", entry("Icon=org.gnome.Terminal\nStartupWMClass=Gnome-terminal\nExec=gnome-terminal").toUtf8());
    Fixture::write(system + "firefox-esr.desktop", entry("Icon=firefox-esr\nExec=/usr/lib/firefox-esr/firefox-esr %u").toUtf8());
    Fixture::write(system + "editor.desktop", entry("Icon=/opt/editor/icon.png\nExec=env GDK_BACKEND=x11 \"/opt/My Editor/editor\" %F").toUtf8());
    Fixture::write(system + "kde/kate.desktop", entry("Icon=kate\nExec=kate -b %U").toUtf8());
    Fixture::write(system + "gone.desktop", entry("Icon=gone\nExec=gone").toUtf8());
    Fixture::write(user + "gone.desktop", entry("Icon=gone\nHidden=true").toUtf8());
    Fixture::write(system + "notes.desktop", entry("Icon=notes-system\nExec=notes").toUtf8());
    Fixture::write(user + "notes.desktop", entry("Icon=notes-mine\nExec=notes").toUtf8());
    Fixture::write(system + "link.desktop", QByteArray("[Desktop Entry]\nType=Link\nIcon=web\nExec=link\n"));

    using DesktopEntries::iconFor;
    EXPECT_EQ(iconFor("Gnome-terminal", "/usr/libexec/gnome-terminal-server"), "org.gnome.Terminal");
    EXPECT_EQ(iconFor("firefox-esr", "/usr/lib/firefox-esr/firefox-esr"), "firefox-esr");
    EXPECT_EQ(iconFor({}, "/opt/My Editor/editor"), "/opt/editor/icon.png");
    EXPECT_EQ(iconFor("kde-kate", {}), "kate");
    EXPECT_EQ(iconFor({}, "/usr/bin/notes"), "notes-mine");
    EXPECT_EQ(iconFor({}, "/usr/bin/gone"), "");
    EXPECT_EQ(iconFor({}, "/usr/bin/link"), "");
    EXPECT_EQ(iconFor("Unknown", "/usr/bin/unknown"), "");

    QThread::msleep(20); // a folder's change time moves on
    Fixture::write(user + "unknown.desktop", entry("Icon=found\nExec=unknown").toUtf8());
    EXPECT_EQ(iconFor("Unknown", "/usr/bin/unknown"), "found");
    qputenv("XDG_DATA_DIRS", dataDirs);
}
