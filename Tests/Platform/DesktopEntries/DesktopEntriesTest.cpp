#include "DesktopEntries.h"
#include "EnvScope.h"
#include "Fixture.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

QString entry(const QString& body)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=X\n") + body + u'\n';
}

// Points the search folders at the fixture (user entries in its home, system
// entries under /usr/share of its root) and restores them when a test ends.
struct Folders {
    explicit Folders(const Fixture& fx)
        : dataHome("XDG_DATA_HOME", QFile::encodeName(fx.inHome(".local/share")))
        , system(fx.inRoot("/usr/share/applications/"))
        , user(fx.inHome(".local/share/applications/"))
    {
    }
    const EnvScope dataDirs{"XDG_DATA_DIRS", "/usr/share"};
    const EnvScope dataHome;
    const QString system, user;
};

} // namespace

// An application is named by the entry that declares its window class (also when
// only the instance name matches), else by the entry whose id is the class; the
// name is the interface language's (tests run in Chinese); an entry without a Name
// names nothing and leaves the id to the next folder; an oversized file is not read.
TEST(DesktopEntries, NameOfTheWindowsApplication)
{
    Fixture fx;
    Folders dirs(fx);
    Fixture::write(dirs.user + "com.bitwarden.desktop.desktop",
                   "[Desktop Entry]\nName=Bitwarden\nName[zh_CN]=Bitwarden 密码库\nStartupWMClass=Bitwarden\n"
                   "[Desktop Action new]\nName=Wrong\n");
    Fixture::write(dirs.system + "org.gnome.TextEditor.desktop",
                   "[Desktop Entry]\nName=Text Editor\nName[zh]=文本编辑器\n");
    Fixture::write(dirs.system + "alpha.desktop", "[Desktop Entry]\nName=Alpha\n");
    Fixture::write(dirs.system + "beta.desktop", "[Desktop Entry]\nName=Beta\n");
    Fixture::write(dirs.system + "claims-alpha.desktop", "[Desktop Entry]\nName=Claims\nStartupWMClass=ALPHA\n");
    Fixture::write(dirs.user + "nameless.desktop", "[Desktop Entry]\nIcon=nameless\n# Name=Comment\n");
    Fixture::write(dirs.system + "nameless.desktop", "[Desktop Entry]\nName=System's\n");
    Fixture::write(dirs.user + "huge.desktop", "[Desktop Entry]\nName=Huge\n" + QByteArray(300 * 1024, '#'));

    const struct {
        QString windowClass, instance, id, name;
    } cases[] = {
        {"bitwarden", "Bitwarden", "com.bitwarden.desktop", "Bitwarden 密码库"},
        {"org.gnome.TextEditor", "org.gnome.TextEditor", "org.gnome.TextEditor", "文本编辑器"},
        {"alpha", {}, "claims-alpha", "Claims"},
        {"Beta", "alpha", "claims-alpha", "Claims"},
        {"Beta", {}, "beta", "Beta"},
        {{}, "NAMELESS", "nameless", "System's"},
        {"huge", "huge", {}, {}},
        {"XTerm", "xterm", {}, {}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto found = DesktopEntries::forWindowClass(c.windowClass, c.instance);
        EXPECT_EQ(found ? found->id : QString(), c.id)
            << c.windowClass.toStdString() << '/' << c.instance.toStdString();
        EXPECT_EQ(found ? found->name : QString(), c.name) << c.windowClass.toStdString();
    }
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
    Fixture::write(system + "org.gnome.Terminal.desktop",
                   entry("Icon=org.gnome.Terminal\nStartupWMClass=Gnome-terminal\nExec=gnome-terminal").toUtf8());
    Fixture::write(system + "firefox-esr.desktop",
                   entry("Icon=firefox-esr\nExec=/usr/lib/firefox-esr/firefox-esr %u").toUtf8());
    Fixture::write(system + "editor.desktop",
                   entry("Icon=/opt/editor/icon.png\nExec=env GDK_BACKEND=x11 \"/opt/My Editor/editor\" %F").toUtf8());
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

// Workers ask for icons while the main thread asks for names and the folders
// change under them: every answer is one the entries gave at some moment.
TEST(DesktopEntries, LookupsFromManyThreads)
{
    Fixture fx;
    Folders dirs(fx);
    Fixture::write(dirs.system + "tool.desktop", entry("Icon=tool\nExec=tool\nStartupWMClass=Tool").toUtf8());
    std::vector<std::thread> workers;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (DesktopEntries::iconFor("Tool", "/usr/bin/tool") != u"tool")
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        Fixture::write(dirs.system + QStringLiteral("extra%1.desktop").arg(i), entry("Icon=extra").toUtf8());
        const auto named = DesktopEntries::forWindowClass("tool", {});
        EXPECT_TRUE(named && named->name == u"X");
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong, 0);
}

// An entry is for this session when the first of the session's desktops that
// OnlyShowIn or NotShowIn names says so (no OnlyShowIn and no match: shown), and
// when TryExec names an executable file, by its path or through $PATH.
TEST(DesktopEntries, MeantForThisDesktop)
{
    Fixture fx;
    EnvScope path("PATH", "/opt/none:/usr/bin");
    fx.fakeTool("/usr/bin/tool", "exit 0");
    fx.fakeTool("/opt/tool/run", "exit 0");
    Fixture::write(fx.inRoot("/usr/bin/plain"), "not a program");
    Fixture::mkdir(fx.inRoot("/usr/bin/folder"));

    const struct {
        QByteArray session;
        DesktopEntries::Group group;
        bool shown;
    } cases[] = {
        {"GNOME", {}, true},
        {"", {{"OnlyShowIn", "GNOME;"}}, false},
        {"GNOME", {{"OnlyShowIn", "GNOME;Unity;"}}, true},
        {"ubuntu:GNOME", {{"OnlyShowIn", "GNOME;"}}, true},
        {"KDE", {{"OnlyShowIn", "GNOME;"}}, false},
        {"KDE", {{"OnlyShowIn", ""}}, false},
        {"XFCE", {{"NotShowIn", "XFCE;"}}, false},
        {"KDE", {{"NotShowIn", "XFCE;"}}, true},
        {"", {{"NotShowIn", "XFCE;"}}, true},
        {"gnome", {{"OnlyShowIn", "GNOME;"}}, false},
        // The session's first desktop decides when both lists name one.
        {"Budgie:GNOME", {{"OnlyShowIn", "Budgie;"}, {"NotShowIn", "GNOME;"}}, true},
        {"GNOME:Budgie", {{"OnlyShowIn", "Budgie;"}, {"NotShowIn", "GNOME;"}}, false},
        {"GNOME", {{"TryExec", "tool"}}, true},
        {"GNOME", {{"TryExec", "/opt/tool/run"}}, true},
        {"GNOME", {{"TryExec", "missing"}}, false},
        {"GNOME", {{"TryExec", "/usr/bin/plain"}}, false},
        {"GNOME", {{"TryExec", "plain"}}, false},
        {"GNOME", {{"TryExec", "folder"}}, false},
        {"GNOME", {{"TryExec", "bin/tool"}}, false},
        {"GNOME", {{"TryExec", ""}}, false},
        {"KDE", {{"OnlyShowIn", "GNOME;"}, {"TryExec", "tool"}}, false},
    };
    for (const auto& c : cases) {
        EnvScope session("XDG_CURRENT_DESKTOP", c.session);
        EXPECT_EQ(DesktopEntries::forThisDesktop(c.group), c.shown)
            << c.session.constData() << ' ' << c.group.value("OnlyShowIn").toStdString() << '|'
            << c.group.value("NotShowIn").toStdString() << '|' << c.group.value("TryExec").toStdString();
    }
}
