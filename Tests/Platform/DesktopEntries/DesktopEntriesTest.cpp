#include "DesktopEntries.h"
#include "EnvScope.h"
#include "Fixture.h"
#include "IconTheme.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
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

    Fixture::write(user + "unknown.desktop", entry("Icon=found\nExec=unknown").toUtf8());
    EXPECT_EQ(iconFor("Unknown", "/usr/bin/unknown"), "found");
    qputenv("XDG_DATA_DIRS", dataDirs);
}

// A change can leave a file's or folder's change time as it was when it comes
// within one step of the file system's clock (and a folder on ext4 keeps its
// size): a lookup that soon after a change still sees the next one. The fixture
// holds the times an hour ahead, where every change is that soon.
TEST(DesktopEntries, ChangesThatKeepTheChangeTimeAreSeen)
{
    Fixture fx;
    Folders dirs(fx);
    const QString tool = Fixture::write(dirs.user + "tool.desktop", entry("Icon=tool\nExec=tool").toUtf8());
    timespec ahead{};
    ::clock_gettime(CLOCK_REALTIME, &ahead);
    ahead.tv_sec += 3600;
    const auto keepTime = [&](const QString& path) {
        const timespec times[2] = {ahead, ahead};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    keepTime(dirs.user);
    keepTime(tool);
    EXPECT_EQ(DesktopEntries::iconFor({}, "/usr/bin/tool"), "tool");

    Fixture::write(dirs.user + "other.desktop", entry("Icon=other\nExec=other").toUtf8());
    keepTime(dirs.user);
    EXPECT_EQ(DesktopEntries::iconFor({}, "/usr/bin/other"), "other");

    Fixture::write(tool, entry("Icon=TOOL\nExec=tool").toUtf8()); // in place, the same size
    keepTime(tool);
    EXPECT_EQ(DesktopEntries::iconFor({}, "/usr/bin/tool"), "TOOL");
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

namespace {

QStringList ids(const QList<DesktopEntries::Application>& apps)
{
    QStringList out;
    for (const auto& app : apps)
        out.append(app.id + u'=' + app.name);
    return out;
}

} // namespace

// The menu lists the applications meant for this session, the first file of an id
// standing for it (a user's NoDisplay copy hides the system's entry); names are the
// interface language's; subfolders and Flatpak's exported folder are searched; a
// folder that changed is read again, subfolders included.
TEST(DesktopEntries, ApplicationsOfTheMenu)
{
    Fixture fx;
    Folders dirs(fx);
    const EnvScope session("XDG_CURRENT_DESKTOP", "GNOME");
    const EnvScope path("PATH", "/usr/bin");
    fx.fakeTool("/usr/bin/editor", "exit 0");
    const auto app = [](const QByteArray& body) { return "[Desktop Entry]\nType=Application\n" + body + "\n"; };
    Fixture::write(dirs.system + "wechat.desktop",
                   app("Name=WeChat\nName[zh_CN]=微信\nIcon=wechat\nCategories=Network;Chat;\nExec=wechat %U"));
    Fixture::write(dirs.system + "editor.desktop", app("Name=Editor\nTryExec=editor\nExec=editor"));
    Fixture::write(dirs.system + "gone.desktop", app("Name=Gone\nTryExec=not-installed\nExec=gone"));
    Fixture::write(dirs.system + "kde-only.desktop", app("Name=KDE\nOnlyShowIn=KDE;\nExec=k"));
    Fixture::write(dirs.system + "not-gnome.desktop", app("Name=Not\nNotShowIn=GNOME;\nExec=n"));
    Fixture::write(dirs.system + "helper.desktop", app("Name=Helper\nNoDisplay=true\nExec=h"));
    Fixture::write(dirs.system + "removed.desktop", app("Name=Removed\nHidden=true\nExec=r"));
    Fixture::write(dirs.system + "nameless.desktop", app("Exec=x"));
    Fixture::write(dirs.system + "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n");
    Fixture::write(dirs.system + "shell.desktop", app("Name=Shell\nTerminal=true\nExec=sh"));
    Fixture::write(dirs.system + "mine.desktop", app("Name=System's\nExec=m"));
    Fixture::write(dirs.user + "mine.desktop", app("Name=Mine\nExec=m"));
    Fixture::write(dirs.system + "tweaks.desktop", app("Name=Tweaks\nExec=t"));
    Fixture::write(dirs.user + "tweaks.desktop", app("Name=Tweaks\nNoDisplay=true\nExec=t"));
    Fixture::write(dirs.system + "kde/kate.desktop", app("Name=Kate\nExec=kate"));
    // Wine's folders nest; links back up lead to folders already read.
    Fixture::write(dirs.system + "wine/Programs/Notepad/notepad.desktop", app("Name=Notepad\nExec=wine notepad"));
    Fixture::symlink("..", dirs.system + "kde/up");
    Fixture::symlink("../..", dirs.system + "wine/Programs/loop");
    Fixture::write(fx.inRoot("/var/lib/flatpak/exports/share/applications/org.example.Flat.desktop"),
                   app("Name=Flat\nExec=flat"));

    const QStringList expected = {"mine=Mine",   "org.example.Flat=Flat", "editor=Editor",
                                  "wechat=微信", "kde-kate=Kate",         "wine-Programs-Notepad-notepad=Notepad"};
    EXPECT_EQ(ids(DesktopEntries::applications()), expected);
    const auto all = DesktopEntries::applications();
    const auto wechat = std::find_if(all.begin(), all.end(), [](const auto& a) { return a.id == u"wechat"; });
    ASSERT_NE(wechat, all.end());
    EXPECT_EQ(wechat->file, dirs.system + "wechat.desktop");
    EXPECT_EQ(wechat->icon, "wechat");
    EXPECT_EQ(wechat->categories, (QStringList{"Network", "Chat"}));

    // A running application's entry, by its windows' class or its program, with or
    // without an icon (the launcher marks it as running).
    const DesktopEntries::Icons entries = DesktopEntries::icons();
    EXPECT_EQ(entries.fileFor("WeChat", "/opt/wechat/bin/wechat-app"), wechat->file);
    EXPECT_EQ(entries.fileFor({}, "/usr/bin/editor"), dirs.system + "editor.desktop");
    EXPECT_EQ(entries.iconFor({}, "/usr/bin/editor"), "");
    EXPECT_EQ(entries.fileFor("Removed", "/usr/bin/r"), "");

    // A terminal makes the terminal's entries startable.
    fx.fakeTool("/usr/bin/x-terminal-emulator", "exit 0");
    EXPECT_TRUE(ids(DesktopEntries::applications()).contains("shell=Shell"));

    // Changes in a subfolder and a rewritten file of a changed folder are seen.
    Fixture::write(dirs.system + "kde/dolphin.desktop", app("Name=Dolphin\nExec=dolphin"));
    Fixture::write(dirs.user + "mine.desktop", app("Name=Mine, renamed\nExec=m"));
    Fixture::write(dirs.user + "new.desktop", app("Name=New\nExec=new"));
    const QStringList now = ids(DesktopEntries::applications());
    EXPECT_TRUE(now.contains("kde-dolphin=Dolphin")) << now.join(u' ').toStdString();
    EXPECT_TRUE(now.contains("mine=Mine, renamed")) << now.join(u' ').toStdString();
    EXPECT_TRUE(now.contains("new=New")) << now.join(u' ').toStdString();
}

// The argument vector of an entry, with the field codes expanded as the Exec rules
// say and nothing passed through a shell.
TEST(DesktopEntries, CommandExpandsTheFieldCodes)
{
    Fixture fx;
    const EnvScope path("PATH", "/usr/bin");
    const QString file = QStringLiteral("/apps/x.desktop");
    const struct {
        QString exec, icon;
        std::optional<QStringList> args;
    } cases[] = {
        {"app %U", {}, QStringList{"app"}},
        {"app --open=%f --x", {}, QStringList{"app", "--x"}},
        // Inside quotes a code is text of its word: no files, no text.
        {"sh -c \"echo %f; echo %U.\"", {}, QStringList{"sh", "-c", "echo ; echo ."}},
        {"app \"--open=%u\" --x", {}, QStringList{"app", "--open=", "--x"}},
        {"\"/opt/My App/run\" --title=%c %k", {}, QStringList{"/opt/My App/run", "--title=名字", file}},
        {"app %i", "app-icon", QStringList{"app", "--icon", "app-icon"}},
        {"app %i", {}, QStringList{"app"}},
        {"app 100%% %d %D %n %N %v %m %z", {}, QStringList{"app", "100%"}},
        {"sh -c \"echo \\\"$HOME\\\" \\\\ \\`x\\`; rm -rf /\"",
         {},
         QStringList{"sh", "-c", "echo \"$HOME\" \\ `x`; rm -rf /"}},
        {"env LANG=C app", {}, QStringList{"env", "LANG=C", "app"}},
        {"\"app", {}, std::nullopt},
        {"%F", {}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        DesktopEntries::Group group{{"Exec", c.exec}, {"Name", "Name"}, {"Name[zh_CN]", "名字"}};
        if (!c.icon.isEmpty())
            group.insert("Icon", c.icon);
        EXPECT_EQ(DesktopEntries::command(group, file), c.args) << c.exec.toStdString();
    }

    // An entry run in a terminal needs one; Debian's chosen terminal runs it.
    const DesktopEntries::Group inTerminal{{"Exec", "vim %F"}, {"Terminal", "true"}};
    EXPECT_EQ(DesktopEntries::command(inTerminal, file), std::nullopt);
    const QString terminal = fx.fakeTool("/usr/bin/x-terminal-emulator", "exit 0");
    EXPECT_EQ(DesktopEntries::command(inTerminal, file), (QStringList{terminal, "-e", "vim"}));
}

// Opening an entry starts its program with the words as they are, in the entry's
// folder, with no input.
TEST(DesktopEntries, LaunchStartsTheArgumentVector)
{
    Fixture fx;
    const QString marker = fx.inHome("started");
    const QString script =
        fx.fakeTool("/opt/tool/run",
                    "cd_now=$(pwd); read line; for a in \"$@\"; do echo \"[$a]\"; "
                    "done > '"
                        + marker.toUtf8() + "'; echo \"$cd_now|$line\" >> '" + marker.toUtf8() + "'");
    const QString folder = Fixture::mkdir(fx.inHome("work"));
    const QString file = Fixture::write(fx.inHome("tool.desktop"),
                                        "[Desktop Entry]\nType=Application\nName=Tool\nPath=" + folder.toUtf8()
                                            + "\nExec=\"" + script.toUtf8() + "\" \"two words\" $HOME \";\" %k %U\n");
    ASSERT_TRUE(DesktopEntries::launch(file));
    ASSERT_TRUE(waitFor([&] {
        QFile f(marker);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains('|');
    }));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "[two words]\n[$HOME]\n[;]\n[" + file + "]\n" + folder + "|\n");

    Fixture::write(fx.inHome("link.desktop"), "[Desktop Entry]\nType=Link\nName=L\nExec=true\n");
    EXPECT_FALSE(DesktopEntries::launch(fx.inHome("link.desktop")));
    EXPECT_FALSE(DesktopEntries::launch(fx.inHome("missing.desktop")));
}

// An icon's file comes from the first theme of the chain that has it (the theme,
// what it inherits, hicolor), in the folder that fits the size, else the nearest
// one of that theme; then from the loose pixmaps. A user's copy of a theme's
// folder comes first.
TEST(DesktopEntries, IconFilesFollowTheTheme)
{
    Fixture fx;
    Folders dirs(fx);
    const QString icons = fx.inRoot("/usr/share/icons/");
    Fixture::write(icons + "Mine/index.theme",
                   "[Icon Theme]\nName=Mine\nInherits=Base\nDirectories=16x16/apps,48@2x/apps\n"
                   "[16x16/apps]\nSize=16\nType=Fixed\n[48@2x/apps]\nSize=48\nScale=2\n");
    Fixture::write(icons + "Base/index.theme",
                   "[Icon Theme]\nName=Base\nDirectories=128x128/apps,scalable/apps\n"
                   "[128x128/apps]\nSize=128\nType=Fixed\n"
                   "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    Fixture::write(icons + "hicolor/index.theme",
                   "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n"
                   "[48x48/apps]\nSize=48\nType=Threshold\n"
                   "[scalable/apps]\nSize=128\nMinSize=64\nMaxSize=256\nType=Scalable\n");
    for (const char* file :
         {"Mine/16x16/apps/small.png", "Base/128x128/apps/small.png", "Mine/48@2x/apps/dense.png",
          "Base/scalable/apps/drawn.svg", "Base/128x128/apps/both.png", "Base/scalable/apps/both.svg",
          "hicolor/48x48/apps/app.png", "hicolor/48x48/apps/app.xpm", "hicolor/scalable/apps/vector.svg",
          "hicolor/48x48/apps/vector.png", "Base/128x128/apps/mine-too.png"})
        Fixture::write(icons + file);
    Fixture::write(fx.inHome(".icons/Base/128x128/apps/mine-too.png"));
    Fixture::write(fx.inRoot("/usr/share/pixmaps/old.xpm"));

    IconTheme theme(QStringLiteral("Mine"));
    const struct {
        QString name, file;
    } cases[] = {
        {"small", icons + "Mine/16x16/apps/small.png"}, // the first theme with the icon, though small
        {"dense", {}},                                  // drawn for another density only
        {"drawn", icons + "Base/scalable/apps/drawn.svg"},
        {"both", icons + "Base/128x128/apps/both.png"},
        {"app", icons + "hicolor/48x48/apps/app.png"}, // nearest size; a PNG before an XPM
        {"app.png", icons + "hicolor/48x48/apps/app.png"},
        {"vector", icons + "hicolor/scalable/apps/vector.svg"},
        {"mine-too", fx.inHome(".icons/Base/128x128/apps/mine-too.png")},
        {"old", fx.inRoot("/usr/share/pixmaps/old.xpm")},
        {"missing", {}},
        {"../Base/128x128/apps/both", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(theme.find(c.name, 128), c.file) << c.name.toStdString();
}
