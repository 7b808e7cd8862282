// The uninstaller and the leftover scan on this machine's own kinds of
// application: Flatpak, AppImages, programs installed into the home folder and
// Debian packages with a desktop entry.
#include "Admin.h"
#include "AppRemoval.h"
#include "AppScanner.h"
#include "ByteCount.h"
#include "DpkgRecords.h"
#include "EnvScope.h"
#include "FS.h"
#include "FakeRunningApps.h"
#include "Fixture.h"
#include "FolderList.h"
#include "InvalidScanner.h"
#include "Localization.h"
#include "Process.h"
#include "ScanModel.h"
#include "Tools.h"
#include "Trash.h"

#include <QFile>
#include <QHash>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A shell function that takes a package's stanza out of dpkg's status file.
const QByteArray forgetPackage = R"(
forget() {
  s="$QUELDA_SYSTEM_ROOT/var/lib/dpkg/status"
  awk -v p="$1" 'BEGIN { RS = ""; ORS = "\n\n" } index($0, "Package: " p "\n") != 1' "$s" > "$s.new" && mv "$s.new" "$s"
}
)";

// A machine with one application of every kind, each with leftovers, and the
// managers' stand-ins, which record their removals in <root>/calls and do them.
struct Machine {
    // Declared first, so the fixture exists before the environment is changed and before any path
    // is made, and it is destroyed after the other members.
    Fixture fx;
    EnvScope dataDirs{"XDG_DATA_DIRS", "/usr/share"};
    EnvScope path{"PATH", "/usr/bin"};
    // The path each application is expected to be listed under: the deployed folder of the two
    // Flatpaks, the desktop entry of the GIMP package, the AppImage file itself and the folder
    // IDEA was unpacked into.
    QString maps, vlc, gimp, obsidian, idea;

    Machine()
    {
        // Starts with an empty list of running applications, so nothing that happens to run on the
        // test machine can block a removal.
        RunningAppList::setSystem(std::make_shared<FakeRunningApps>());
        // Where the fixture has no stand-in, a manager is missing: no test reaches
        // this machine's own.
        for (const char* tool : managers)
            Tools::set(tool, {Tools::Entry::Kind::Missing, {}, {}, {}});

        fx.fakeTool("/usr/bin/flatpak", R"(
case "$1" in
list) cat "$QUELDA_SYSTEM_ROOT/flatpak-list" ;;
info)
  echo "flatpak $*" >> "$QUELDA_SYSTEM_ROOT/calls"
  for a; do :; done; test -d "$QUELDA_SYSTEM_ROOT/var/lib/flatpak/$a" ;;
uninstall)
  echo "flatpak $*" >> "$QUELDA_SYSTEM_ROOT/calls"
  case " $* " in *" --user "*) base="$HOME/.local/share/flatpak" ;; *) base="$QUELDA_SYSTEM_ROOT/var/lib/flatpak" ;; esac
  for a; do case "$a" in app/*) rm -rf "$base/$a" ;; esac; done ;;
esac
)");
        // The tab-separated columns are id, name, version, branch, architecture and installation.
        // The third row belongs to a custom installation and the fourth has an id that would climb
        // out of the folder; neither may become an item.
        Fixture::write(fx.inRoot("/flatpak-list"),
                       "org.gnome.Maps\tMaps\t44.2\tstable\tx86_64\tuser\n"
                       "org.videolan.VLC\tVLC\t3.0.20\tstable\tx86_64\tsystem\n"
                       "org.other.Thing\tOther\t1\tstable\tx86_64\tcustom\n"
                       "../../etc\tBad\t1\tstable\tx86_64\tuser\n");
        // The path ends in the ref, app/id/architecture/branch, from which AppRemoval::refOf gets
        // the argument for flatpak. The files lie one level deeper, in a folder for the deployed
        // commit.
        maps = fx.inHome(".local/share/flatpak/app/org.gnome.Maps/x86_64/stable");
        Fixture::writeSized(maps + "/abc/files/bin/maps", 40000);
        vlc = fx.inRoot("/var/lib/flatpak/app/org.videolan.VLC/x86_64/stable");
        Fixture::writeSized(vlc + "/def/files/bin/vlc", 50000);

        // APT's dry run names the packages it is given, and what <root>/along names.
        fx.fakeTool("/usr/bin/apt-get",
                    "echo \"apt-get $*\" >> \"$QUELDA_SYSTEM_ROOT/calls\"\n"
                    "if [ \"$1\" = -s ]; then\n"
                    "  shift 4; for p; do echo \"Remv $p [1.0]\"; done\n"
                    "  cat \"$QUELDA_SYSTEM_ROOT/along\" 2>/dev/null; exit 0\n"
                    "fi\n"
                    "shift 4\n"
                        + forgetPackage + "for p; do forget \"$p\"; done\n");
        // Prints "installed" when the status file has a line with exactly this package name, and
        // exits with 0 either way, so a caller has to read the output to tell the difference.
        fx.fakeTool("/usr/bin/dpkg-query",
                    "for last; do :; done\n"
                    "grep -qx \"Package: $last\" \"$QUELDA_SYSTEM_ROOT/var/lib/dpkg/status\" "
                    "&& printf installed; exit 0\n");

        // Builds the smallest desktop entry the tests need. exec is written as it stands, so a
        // caller that wants its path quoted passes the quotes along.
        const auto entry = [](const QString& name, const QString& exec) {
            return ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n").toUtf8();
        };
        // dpkg gives Installed-Size in units of 1024 bytes, so 20000 here becomes 20480000 bytes
        // in the item's size.
        const QByteArray optional = "Priority: optional\nSection: graphics\nInstalled-Size: 20000\n";
        // Each package stands for one case. The suite's first clause can be met by Calc alone, so
        // Calc is blocked; its second accepts Base or Writer, and Base is installed, so Writer may
        // go. vim-common is kept back by its priority and nautilus by the gnome-core metapackage
        // that depends on it. slack-desktop is removed but for its configuration, which makes its
        // data a leftover.
        writeDpkg(
            fx,
            {
                DpkgPackage("gimp", "2.10.34-1",
                            {{"/usr/share/applications/gimp.desktop", entry("GIMP", "gimp-2.10 %U")}}, {}, "installed",
                            false, optional),
                DpkgPackage("libreoffice-writer", "7.4",
                            {{"/usr/share/applications/writer.desktop", entry("Writer", "libreoffice --writer")}}, {},
                            "installed", false, "Priority: optional\nInstalled-Size: 100\n"),
                DpkgPackage("libreoffice-impress", "7.4",
                            {{"/usr/share/applications/impress.desktop", entry("Impress", "libreoffice --impress")}},
                            {}, "installed", false, "Priority: optional\nInstalled-Size: 100\n"),
                DpkgPackage("libreoffice-calc", "7.4",
                            {{"/usr/share/applications/calc.desktop", entry("Calc", "libreoffice --calc")}}, {},
                            "installed", false, "Priority: optional\nInstalled-Size: 100\n"),
                DpkgPackage(
                    "libreoffice-suite", "7.4", {}, {}, "installed", false,
                    "Section: editors\nDepends: libreoffice-calc (>= 7.4), libreoffice-base | libreoffice-writer\n"),
                DpkgPackage("libreoffice-base", "7.4", {}, {}, "installed", false, "Section: editors\n"),
                DpkgPackage("vim-common", "9.0", {{"/usr/share/applications/vim.desktop", entry("Vim", "vim %F")}}, {},
                            "installed", false, "Priority: important\n"),
                DpkgPackage("nautilus", "43",
                            {{"/usr/share/applications/org.gnome.Nautilus.desktop", entry("Files", "nautilus")}}, {},
                            "installed", false, "Priority: optional\n"),
                DpkgPackage("gnome-core", "43", {}, {}, "installed", false,
                            "Section: metapackages\nDepends: nautilus\n"),
                DpkgPackage("slack-desktop", "4.33", {}, {}, "config-files"),
                DpkgPackage("quelda-toolkit", "1.0",
                            {{"/usr/share/applications/com.quelda.toolkit.desktop",
                              entry("Quelda Toolkit", "QueldaToolkit %F")}},
                            {}, "installed", false, optional),
            });
        // code is on the search path although the dpkg log below says its package was removed, so
        // ~/.config/Code must not be offered as a leftover.
        for (const char* program : {"gimp-2.10", "libreoffice", "vim", "nautilus", "code", "QueldaToolkit"})
            fx.fakeTool(QString("/usr/bin/") + program, "exit 0");
        // The log names packages the status file no longer knows. zoom leads to ~/.zoom, while
        // code is still on the search path and ~/.ssh must be left alone even though a package
        // called ssh was removed.
        Fixture::write(fx.inRoot("/var/log/dpkg.log"),
                       "2024-05-01 10:00:00 install zoom:amd64 <none> 5.16\n"
                       "2024-05-02 10:00:00 purge zoom:amd64 5.16 <none>\n"
                       "2024-05-02 10:00:01 remove code:amd64 1.89 <none>\n"
                       "2024-05-02 10:00:02 remove ssh:amd64 1:9.2 <none>\n");
        gimp = fx.inRoot("/usr/share/applications/gimp.desktop");
        // The desktop's own usage record, with last-seen in seconds since 1970. GIMP is its one
        // entry, so the other applications have no last use from here.
        Fixture::write(fx.inHome(".local/share/gnome-shell/application_state"),
                       "<?xml version=\"1.0\"?>\n<application-state><context id=\"\">"
                       "<application id=\"gimp.desktop\" score=\"3\" last-seen=\"1700000000\"/>"
                       "</context></application-state>\n");

        // The version 1.4.16 shown for this item comes from the file name; the desktop entry
        // carries none.
        obsidian = Fixture::writeSized(fx.inHome("Applications/Obsidian-1.4.16-x86_64.AppImage"), 30000);
        Fixture::write(fx.inHome(".local/share/applications/obsidian.desktop"),
                       entry("Obsidian", "\"" + obsidian + "\" %U"));
        // The program starts from bin/idea.sh, but the item has to be the folder two levels up,
        // which also holds the libraries.
        Fixture::writeSized(fx.inHome("opt/idea-IC/lib/idea.jar"), 60000);
        const QString ideaScript = fx.inHome("opt/idea-IC/bin/idea.sh");
        Fixture::write(ideaScript, "#!/bin/sh\n");
        for (const QString& program : {obsidian, ideaScript})
            QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        idea = fx.inHome("opt/idea-IC");
        Fixture::write(fx.inHome(".local/share/applications/jetbrains-idea.desktop"),
                       entry("IntelliJ IDEA", ideaScript));
        // This application is no application to remove: neither its own package with
        // its menu entry, nor the launcher's stub bundle with the entry that starts it.
        const QString stub = fx.inHome("Applications/启动台.app");
        Fixture::writePlist(stub + "/Contents/Info.plist",
                            QVariantMap{{"CFBundleIdentifier", "com.quelda.toolkit.launchpad"}});
        const QString stubScript = Fixture::write(stub + "/Contents/MacOS/launchpad", "#!/bin/sh\n");
        QFile::setPermissions(stubScript, QFile::permissions(stubScript) | QFile::ExeOwner);
        Fixture::write(fx.inHome(".local/share/applications/com.quelda.toolkit.launchpad.desktop"),
                       entry("启动台", "\"" + stubScript + "\""));

        // Leftovers of the installed applications, a folder two of them answer to,
        // and what removed programs left.
        for (const char* leftover :
             {".config/GIMP/gimprc", ".cache/org.gnome.Maps/tiles", ".var/app/org.gnome.Maps/config/x",
              ".config/obsidian/prefs", ".local/state/idea/log", ".config/libreoffice/registry",
              ".config/gtk-3.0/settings.ini", ".config/Slack/storage", ".cache/Slack/cache",
              ".config/org.gone.Editor/state", ".var/app/com.spotify.Client/cache/x", ".zoom/data", ".ssh/id",
              ".config/Code/settings.json", ".config/discord/x"})
            Fixture::writeSized(fx.inHome(leftover), 1000);
    }
    // The tool table and the list of running applications belong to the whole process, so without
    // this reset the next test would inherit them. The body runs before the members are destroyed,
    // while the fixture is still there.
    ~Machine()
    {
        for (const char* tool : managers)
            Tools::set(tool, {Tools::Entry::Kind::Same, {}, {}, {}});
        RunningAppList::setSystem(nullptr);
    }
    // Shared by constructor and destructor, so that each manager marked as missing is also reset.
    static constexpr const char* managers[] = {"/usr/bin/flatpak", "/usr/bin/pkcon", "/usr/bin/apt-get"};

    QStringList calls() const { return Fixture::lines(fx.inRoot("/calls")); }
};

// A second item with the same title would replace the first, which is why the listing test also
// compares the number of keys with the number of items.
QHash<QString, CleanItem> byTitle(const QList<CleanItem>& items)
{
    QHash<QString, CleanItem> out;
    for (const CleanItem& item : items)
        out.insert(item.title, item);
    return out;
}

// Runs administrator scripts as the caller with the machine's stand-ins first on
// the search path, so no step of a test reaches this machine's package managers.
class StandInAdmin : public Admin::Runner {
public:
    explicit StandInAdmin(const Fixture& fx)
        : m_root(fx.root())
    {
    }
    // Records the script before running it, so a test can check what was handed to the
    // administrator even if the script fails.
    Admin::Result run(const QString& script) override
    {
        scripts.append(script);
        Process::Options options;
        options.captureErr = true;
        options.input = script.toUtf8();
        options.environment = QStringList{"PATH=" + m_root + "/usr/bin:/usr/bin:/bin", "QUELDA_SYSTEM_ROOT=" + m_root,
                                          "HOME=/nonexistent", "LC_ALL=C"};
        // The script arrives on standard input and cat reads it to the end before eval starts, so
        // no command inside it can swallow the lines that follow. With -e the first failing
        // command ends the script, which is what stops a removal after a failed check.
        const Process::Result r = Process::run("/bin/sh", {"-ec", "eval \"$(cat)\""}, options);
        Admin::Result result;
        result.ok = r.exitStatus == 0;
        // What the script writes to standard error becomes the message that FS::runAsAdmin hands
        // back for a failed step.
        result.message = QString::fromUtf8(r.err).trimmed();
        result.output = r.out;
        return result;
    }
    QStringList scripts;

private:
    QString m_root;
};

struct AdminScope {
    std::shared_ptr<StandInAdmin> runner;
    explicit AdminScope(const Fixture& fx)
        : runner(std::make_shared<StandInAdmin>(fx))
    {
        Admin::setRunner(runner);
    }
    ~AdminScope() { Admin::setRunner(nullptr); }
};

// Goes through the model as the window would: set the items, select, remove. The removal runs on
// after trashSelected returns, so results may be read only once working() is false. A failed
// ASSERT leaves this helper, not the test that called it.
void removeAll(ScanModel& model, const QList<CleanItem>& items)
{
    model.setItems(items);
    model.selectAll();
    model.trashSelected();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));
}

} // namespace

TEST(LinuxApps, EveryKindIsListedWithItsSizeLeftoversAndManager)
{
    Machine m;
    const Fixture& fx = m.fx;
    // The program was read after it was written, as any scan or backup reads it.
    const QString ideaScript = fx.inHome("opt/idea-IC/bin/idea.sh");
    // The first value is the access time and the second the modification time, so the program
    // looks read long after it was written. The missing date checked further down shows that this
    // is not taken for a last use.
    const timespec times[2] = {{1800000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(ideaScript).constData(), times, 0), 0);
    QStringList reported;
    const QList<CleanItem> items = AppScanner::scan([&](const QString& text) { reported.append(text); });
    const QHash<QString, CleanItem> apps = byTitle(items);
    EXPECT_EQ(QStringList(apps.keys()).size(), items.size()) << "one item per application";
    QStringList titles = apps.keys();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Calc", "GIMP", "Impress", "IntelliJ IDEA", "Maps", "Obsidian", "VLC", "Writer"}))
        << "the system's own packages (important, the desktop's core), other installations, bad ids and this "
           "application's entries are not offered";
    // One progress text for each of the eight applications, and none for the entries that were
    // passed over.
    EXPECT_EQ(reported.size(), 8);

    const auto residue = [](qint64 bytes) { return L(" · 残留 {0}", ByteCount::file(bytes)); };
    const CleanItem mapsItem = apps.value("Maps");
    EXPECT_EQ(mapsItem.url, m.maps);
    EXPECT_EQ(mapsItem.remover, Remover::flatpakUser);
    EXPECT_EQ(mapsItem.related,
              (QStringList{fx.inHome(".cache/org.gnome.Maps"), fx.inHome(".var/app/org.gnome.Maps")}));
    // Both folders are measured with the same function as the scan, so the sum can be compared
    // exactly with the item's size and with the text in its detail.
    const qint64 mapsResidue =
        FS::size(fx.inHome(".cache/org.gnome.Maps")) + FS::size(fx.inHome(".var/app/org.gnome.Maps"));
    EXPECT_EQ(mapsItem.detail, "v44.2 · app/org.gnome.Maps/x86_64/stable" + residue(mapsResidue) + " · Flatpak");
    EXPECT_EQ(mapsItem.size, FS::size(m.maps) + mapsResidue);
    EXPECT_FALSE(mapsItem.adminReason.has_value());

    // The same manager as for Maps, but this installation belongs to the system, so the item needs
    // a reason for administrator rights.
    const CleanItem vlcItem = apps.value("VLC");
    EXPECT_EQ(vlcItem.remover, Remover::flatpakSystem);
    EXPECT_EQ(vlcItem.adminReason, L("系统范围安装的 Flatpak 应用"));

    const CleanItem gimpItem = apps.value("GIMP");
    EXPECT_EQ(gimpItem.url, m.gimp);
    EXPECT_EQ(gimpItem.remover, Remover::package);
    const qint64 gimpResidue = FS::size(fx.inHome(".config/GIMP"));
    EXPECT_EQ(gimpItem.detail, "v2.10.34-1 · gimp" + residue(gimpResidue) + L(" · 软件包 {0}", "gimp"));
    EXPECT_EQ(gimpItem.size, 20000 * 1024 + gimpResidue) << "dpkg's installed size and the leftovers";
    // The folder is written GIMP and the package gimp, so names are matched without regard to
    // case.
    EXPECT_EQ(gimpItem.related, QStringList{fx.inHome(".config/GIMP")});
    EXPECT_EQ(gimpItem.date, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)) << "the desktop's last-seen";
    EXPECT_EQ(gimpItem.adminReason, L("由软件包管理器卸载"));
    EXPECT_FALSE(gimpItem.blocked.has_value());

    const CleanItem obsidianItem = apps.value("Obsidian");
    EXPECT_EQ(obsidianItem.url, m.obsidian);
    EXPECT_EQ(obsidianItem.remover, Remover::trash);
    // The user's own desktop entry goes along with the application, ahead of the data folders;
    // otherwise the menu would keep an entry that starts nothing.
    EXPECT_EQ(obsidianItem.related,
              (QStringList{fx.inHome(".local/share/applications/obsidian.desktop"), fx.inHome(".config/obsidian")}));
    EXPECT_EQ(obsidianItem.detail,
              "v1.4.16 · obsidian" + residue(FS::size(fx.inHome(".config/obsidian"))) + " · AppImage");
    EXPECT_FALSE(obsidianItem.adminReason.has_value());

    const CleanItem ideaItem = apps.value("IntelliJ IDEA");
    EXPECT_EQ(ideaItem.url, m.idea) << "the folder the program came in";
    EXPECT_FALSE(ideaItem.date.has_value())
        << "without the desktop's record there is no last use: a program file is read by more than its starts";
    EXPECT_EQ(
        ideaItem.related,
        (QStringList{fx.inHome(".local/share/applications/jetbrains-idea.desktop"), fx.inHome(".local/state/idea")}));

    // The suite's entries all start the program libreoffice, so ~/.config/libreoffice answers to
    // each of them. Taking it along with one would remove the settings of the others.
    for (const char* suite : {"Writer", "Impress"}) {
        EXPECT_TRUE(apps.value(suite).related.isEmpty()) << suite << ": a folder both answer to is shared";
        EXPECT_FALSE(apps.value(suite).blocked.has_value()) << suite;
    }
    EXPECT_EQ(apps.value("Calc").blocked, L("其他软件包依赖它（{0}），请用软件包管理器卸载", "libreoffice-suite"))
        << "only Calc satisfies the suite's first clause; Writer has Base beside it";
}

TEST(LinuxApps, NoLeftoverIsAnApplicationOrHoldsOne)
{
    Machine m;
    const Fixture& fx = m.fx;
    // Puts a program and its menu entry into the home folder. program is relative to the home,
    // while the Exec line needs the full path.
    const auto install = [&fx](const QString& program, const QString& name, const QString& entryName) {
        Fixture::writeSized(fx.inHome(program), 20000);
        QFile::setPermissions(fx.inHome(program), QFile::permissions(fx.inHome(program)) | QFile::ExeOwner);
        Fixture::write(fx.inHome(".local/share/applications/" + entryName),
                       "[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
                           + "\nExec=" + fx.inHome(program).toUtf8() + "\n");
    };
    // Zotero came in ~/.local/share/zotero, a folder its name also finds; its data is ~/.zotero.
    install(".local/share/zotero/zotero", "Zotero", "zotero.desktop");
    Fixture::writeSized(fx.inHome(".zotero/prefs.js"), 1000);
    // The folder the Notes AppImage's name finds holds another program.
    Fixture::writeSized(fx.inHome("Applications/Notes-2.0.AppImage"), 10000);
    // Sync lives in the folder that the name Notes leads to, so the folder is in use although it
    // looks like data of Notes.
    install(".local/share/notes/bin/notes-sync", "Sync", "sync.desktop");

    const QHash<QString, CleanItem> apps = byTitle(AppScanner::scan({}));
    const CleanItem zotero = apps.value("Zotero");
    EXPECT_EQ(zotero.url, fx.inHome(".local/share/zotero"));
    // ~/.local/share/zotero matches by name as well, but it is the item's own url and must not
    // appear here a second time.
    EXPECT_EQ(zotero.related,
              (QStringList{fx.inHome(".local/share/applications/zotero.desktop"), fx.inHome(".zotero")}));
    EXPECT_EQ(zotero.size, FS::size(zotero.url) + FS::size(zotero.related[0]) + FS::size(zotero.related[1]))
        << "the application is not counted again as its own leftover";
    // The size includes the desktop entry, but the leftovers named in the detail do not: only
    // ~/.zotero is counted there.
    EXPECT_EQ(zotero.detail, "zotero" + L(" · 残留 {0}", ByteCount::file(FS::size(fx.inHome(".zotero")))));
    EXPECT_TRUE(apps.contains("Sync"));
    // The list is empty because Notes has no desktop entry either, and the one folder its name
    // finds is ruled out.
    EXPECT_EQ(apps.value("Notes").related, QStringList()) << "removing Notes would take Sync along";
}

TEST(LinuxApps, RunningApplicationsAreBlocked)
{
    Machine m;
    // IDEA runs from a script inside its folder and Obsidian from the listed file itself, so this
    // covers a match below the item and one on the item.
    const QString script = m.fx.inHome("opt/idea-IC/bin/idea.sh");
    // Has to come after Machine, whose constructor installs an empty list, and before the scan,
    // which decides what is blocked.
    RunningAppList::setSystem(
        std::make_shared<FakeRunningApps>(FakeRunningApps::fromExecutables({m.obsidian, script})));
    const QHash<QString, CleanItem> apps = byTitle(AppScanner::scan({}));
    for (const char* title : {"Obsidian", "IntelliJ IDEA"})
        EXPECT_EQ(apps.value(title).blocked, L("正在运行，请先退出后再卸载")) << title;
    EXPECT_FALSE(apps.value("GIMP").blocked.has_value());
}

TEST(LinuxApps, RemovalGoesToTheTrashOrThroughTheManagers)
{
    // The removal really empties the machine, so each pass builds a new one. The first has no
    // PackageKit and takes packages out in the administrator step, the second lets pkcon do it.
    for (const bool packageKit : {false, true}) {
        SCOPED_TRACE(packageKit ? "PackageKit" : "APT as administrator");
        Machine m;
        const Fixture& fx = m.fx;
        if (packageKit)
            fx.fakeTool("/usr/bin/pkcon",
                        "echo \"pkcon $*\" >> \"$QUELDA_SYSTEM_ROOT/calls\"\n" + forgetPackage
                            + "for p; do case \"$p\" in remove|-*) ;; *) forget \"$p\" ;; esac; done\n");
        AdminScope admin(fx);
        ScanModel model(false);
        QList<CleanItem> wanted;
        // Keeps the order of the scan and leaves out the suite's applications, one of which is
        // blocked.
        for (const CleanItem& item : AppScanner::scan({}))
            if (QStringList{"Maps", "VLC", "GIMP", "Obsidian", "IntelliJ IDEA"}.contains(item.title))
                wanted.append(item);
        ASSERT_EQ(wanted.size(), 5);
        qint64 total = 0;
        for (const CleanItem& item : wanted)
            total += item.size;
        removeAll(model, wanted);

        EXPECT_EQ(model.failures(), QStringList());
        EXPECT_TRUE(model.items().isEmpty());
        // All five count towards the number and the size in the message, including the three that
        // a manager uninstalled.
        EXPECT_EQ(model.message(),
                  L("已将 {0} 项（{1}）移到废纸篓，清空废纸篓后才会释放空间", Count(5), ByteCount::file(total)));

        // Leftovers of GIMP and Maps go to the trash like files, although the applications
        // themselves are removed by their managers and are gone for good. Two folders are called
        // org.gnome.Maps, and this looks for one entry of that name.
        const QString files = Trash::homeTrash() + "/files/";
        for (const char* trashed : {"Obsidian-1.4.16-x86_64.AppImage", "obsidian.desktop", "obsidian", "idea-IC",
                                    "jetbrains-idea.desktop", "idea", "GIMP", "org.gnome.Maps"})
            EXPECT_TRUE(QFile::exists(files + trashed)) << trashed;
        EXPECT_FALSE(QFile::exists(m.maps));
        EXPECT_FALSE(QFile::exists(m.vlc));
        // The line break in the search text keeps a package whose name merely begins with gimp
        // from matching.
        EXPECT_FALSE(Fixture::read(fx.inRoot("/var/lib/dpkg/status")).contains("Package: gimp\n"));

        QStringList expected{"flatpak uninstall --user -y --noninteractive -- app/org.gnome.Maps/x86_64/stable",
                             "apt-get -s -q remove -- gimp"};
        const QString vlcRef = "app/org.videolan.VLC/x86_64/stable";
        if (packageKit)
            expected += {"pkcon remove -y -p gimp", "flatpak info --system -- " + vlcRef,
                         "flatpak uninstall --system -y --noninteractive -- " + vlcRef};
        else
            expected += {"flatpak info --system -- " + vlcRef, "apt-get -s -q remove -- gimp",
                         "flatpak uninstall --system -y --noninteractive -- " + vlcRef, "apt-get remove -y -q -- gimp"};
        EXPECT_EQ(m.calls(), expected);
        // A second script would mean asking for the password twice, so Flatpak refs and packages
        // have to share one.
        EXPECT_EQ(admin.runner->scripts.size(), 1) << "one administrator step for the system's part";
        EXPECT_EQ(admin.runner->scripts.value(0),
                  AppRemoval::adminScript({"app/org.videolan.VLC/x86_64/stable"},
                                          packageKit ? QStringList() : QStringList{"gimp"}));
    }
}

TEST(LinuxApps, RemovalsThatDidNotHappenAreNotReported)
{
    Machine m;
    const Fixture& fx = m.fx;
    AdminScope admin(fx);
    // Fails after a dry run that finds nothing wrong, so the message of the manager itself has to
    // reach the user.
    fx.fakeTool("/usr/bin/pkcon", "echo 'Fatal error: polkit refused' >&2; exit 1");
    // The user's Flatpak refuses; the system-wide one's step is cancelled.
    fx.fakeTool("/usr/bin/flatpak",
                "case \"$1\" in list) cat \"$QUELDA_SYSTEM_ROOT/flatpak-list\" ;;\n"
                "uninstall) echo 'error: app is in use' >&2; exit 1 ;; esac");
    const QHash<QString, CleanItem> apps = byTitle(AppScanner::scan({}));
    const QList<CleanItem> wanted{apps.value("Maps"), apps.value("GIMP")};
    ScanModel model(false);
    removeAll(model, wanted);

    EXPECT_EQ(model.items().size(), 2) << "nothing left the list";
    EXPECT_FALSE(model.message().has_value());
    // Sorted, so the check does not depend on which removal ends first. GIMP's entry lies outside
    // the home and keeps its full path; the Flatpak folder is shortened.
    QStringList failures = model.failures();
    failures.sort();
    EXPECT_EQ(failures,
              (QStringList{L("{0}：{1}", m.gimp, "Fatal error: polkit refused"),
                           L("{0}：{1}", FS::tilde(m.maps), "error: app is in use")}));
    EXPECT_TRUE(QFile::exists(fx.inHome(".config/GIMP"))) << "the leftovers stay with an application that stays";
    EXPECT_TRUE(QFile::exists(fx.inHome(".var/app/org.gnome.Maps")));

    // A removal that would take other packages along is not made.
    Fixture::write(fx.inRoot("/along"), "Remv libreoffice-suite [7.4]\n");
    // Clears the record of the first attempt, so the list read below belongs to the second alone.
    QFile::remove(fx.inRoot("/calls"));
    removeAll(model, {apps.value("GIMP")});
    EXPECT_EQ(model.failures(),
              QStringList{L("{0}：{1}", m.gimp, L("卸载它还会卸载其他软件包（{0}），没有卸载", "libreoffice-suite"))});
    EXPECT_EQ(m.calls(), QStringList{"apt-get -s -q remove -- gimp"});
}

TEST(LinuxApps, AdministratorStepChecksThePackagesAndWhatApTakes)
{
    // Every value is one word for the shell, and root checks what it acts on.
    const QString script = AppRemoval::adminScript({"app/org.x.Y/x86_64/stable"}, {"gimp", "g++"});
    EXPECT_TRUE(script.contains("flatpak info --system -- 'app/org.x.Y/x86_64/stable'"));
    EXPECT_TRUE(script.contains("flatpak uninstall --system -y --noninteractive -- 'app/org.x.Y/x86_64/stable'"));
    EXPECT_TRUE(script.contains("dpkg-query -W -f='${db:Status-Status}' -- 'g++'"));
    // The dry run must name exactly as many removals as packages were asked for, here 2; a third
    // line would be a package taken along.
    EXPECT_TRUE(script.contains("grep -c '^Remv ')\" = 2"));
    EXPECT_TRUE(script.contains("apt-get remove -y -q -- 'gimp' 'g++'"));

    Machine m;
    AdminScope admin(m.fx);
    // The dry run now prints two Remv lines, one for gimp and this one, while the script for gimp
    // alone expects 1, so it stops.
    Fixture::write(m.fx.inRoot("/along"), "Remv libreoffice-suite [7.4]\n");
    const QString gone = AppRemoval::adminScript({}, {"gimp"});
    EXPECT_EQ(FS::runAsAdmin(gone), L("卸载这些软件包还会卸载其他软件包，没有卸载"));
    // The extra line is still in place, so the dry run would fail as well. Getting this message
    // shows that the check for installed packages comes first.
    EXPECT_EQ(FS::runAsAdmin(AppRemoval::adminScript({}, {"not-installed"})),
              L("软件包“{0}”没有安装", "not-installed"));
    EXPECT_TRUE(Fixture::read(m.fx.inRoot("/var/lib/dpkg/status")).contains("Package: gimp\n"));
    // A ref the system-wide installation does not hold stops the step before anything is removed.
    QFile::remove(m.fx.inRoot("/calls"));
    // The ref is checked ahead of everything else, so gimp stays installed although nothing is
    // wrong with removing it by itself.
    EXPECT_EQ(FS::runAsAdmin(AppRemoval::adminScript({"app/org.gone.App/x86_64/stable"}, {"gimp"})),
              L("Flatpak 应用“{0}”没有安装", "app/org.gone.App/x86_64/stable"));
    EXPECT_EQ(m.calls(), QStringList{"flatpak info --system -- app/org.gone.App/x86_64/stable"});
    EXPECT_TRUE(Fixture::read(m.fx.inRoot("/var/lib/dpkg/status")).contains("Package: gimp\n"));
    // The ref is the last four parts of the deployed folder, beginning with app.
    EXPECT_EQ(AppRemoval::refOf(m.maps), "app/org.gnome.Maps/x86_64/stable");
    // A path with .. among those parts gives an empty ref, so it cannot become an argument for
    // flatpak.
    EXPECT_EQ(AppRemoval::refOf(m.fx.inHome("app/../y/z")), QString());
}

TEST(LinuxApps, LeftoversOfRemovedProgramsAreOffered)
{
    Machine m;
    const Fixture& fx = m.fx;
    QStringList found;
    // With no folders given there is no search for empty folders, and the group check drops
    // whatever else the scan finds.
    for (const CleanItem& item : InvalidScanner::scan({}, {})) {
        if (item.group == L("已卸载应用的残留数据（请逐项确认）")) {
            found.append(FS::tilde(item.url));
            EXPECT_FALSE(item.preselected);
            EXPECT_EQ(item.risk, Risk::caution);
            EXPECT_EQ(item.detail, L("{0} · 未找到对应的应用", FS::tilde(FolderList::parent(item.url))));
        }
    }
    found.sort();
    // Each entry has its own evidence: Slack is a package with only its configuration left, zoom
    // stands in the dpkg log, and the other two folders are named like application identifiers
    // that no installed application has.
    EXPECT_EQ(found,
              (QStringList{"~/.cache/Slack", "~/.config/Slack", "~/.config/org.gone.Editor",
                           "~/.var/app/com.spotify.Client", "~/.zoom"}))
        << "installed applications' data, shared folders, programs still on the search path (code), ~/.ssh "
           "and folders no record names (discord) are not offered";
    EXPECT_TRUE(QFile::exists(fx.inHome(".config/Slack"))) << "a scan removes nothing";
}
