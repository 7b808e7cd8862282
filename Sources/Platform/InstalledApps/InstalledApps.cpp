/*
 * Builds one list of installed programs from four sources: flatpak's own table, desktop entries
 * whose program lies in the home folder, desktop entries owned by a system package, and AppImages.
 * list() first gathers usage times and running programs, then walks the desktop entries once and
 * sorts them into home installs, AppImages and system entries to be looked up among the packages.
 * A source that gives nothing leaves its part of the list empty. Identifiers from flatpak's output
 * are checked by isFlatpakId and isFlatpakRef before they become part of a path.
 */
#include "InstalledApps.h"

#include "BoundedRead.h"
#include "DesktopEntries.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Packages.h"
#include "Roots.h"
#include "RunningAppList.h"
#include "Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstalledApps {

namespace {

const QString flatpakTool = QStringLiteral("/usr/bin/flatpak");

// Bounds on what the tools and files may hand us.
constexpr qint64 maxStateBytes = 1024 * 1024;
constexpr int maxLines = 5000;
constexpr int maxTextLength = 256;
constexpr int toolTimeLimitMs = 60000;

QString dataHome()
{
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    return set.startsWith(u'/') ? set : Roots::inHome(QStringLiteral(".local/share"));
}

// A line of a tool's table: its fields, each cut to a bounded length.
QStringList fields(const QByteArray& line)
{
    QStringList out;
    for (const QByteArray& field : line.split('\t'))
        out.append(QString::fromUtf8(field).left(maxTextLength).trimmed());
    return out;
}

// Every failure, from a tool that did not start to a non-zero exit, reads as no lines, so callers
// cannot tell it from an empty table.
QList<QByteArray> toolLines(const QStringList& args)
{
    Process::Options options;
    options.timeLimitMs = toolTimeLimitMs;
    const Process::Result r = Tools::run(flatpakTool, args, options);
    if (!r.started || r.timedOut || r.exitStatus != 0)
        return {};
    QList<QByteArray> lines = r.out.split('\n');
    if (lines.size() > maxLines)
        lines.resize(maxLines);
    return lines;
}

// Takes ASCII letters and digits plus the characters in extra. Empty text fails, which is what
// lets isFlatpakId look at a part's first character afterwards.
bool isWordOf(const QString& text, const QString& extra)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!plain && !extra.contains(c))
            return false;
    }
    return true;
}

// Letters and digits only, in lower case: "Visual Studio Code" and "visual-studio-code" meet.
QString squeezed(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

// The folders of the home that hold far more than one program's files.
bool isSharedFolder(const QString& folder)
{
    const QString home = Roots::home();
    static const QStringList relative{
        QStringLiteral(".local"),       QStringLiteral(".local/share"), QStringLiteral(".local/bin"),
        QStringLiteral(".local/lib"),   QStringLiteral(".local/state"), QStringLiteral(".local/opt"),
        QStringLiteral(".config"),      QStringLiteral(".cache"),       QStringLiteral(".var"),
        QStringLiteral(".var/app"),     QStringLiteral("bin"),          QStringLiteral("opt"),
        QStringLiteral("Applications"), QStringLiteral("Desktop"),      QStringLiteral("Documents"),
        QStringLiteral("Downloads"),    QStringLiteral("Music"),        QStringLiteral("Pictures"),
        QStringLiteral("Videos"),       QStringLiteral("Public"),       QStringLiteral("Templates"),
    };
    // The home folder needs its own test, as nothing is left of it after the cut.
    // "/home/u/.local/bin" becomes ".local/bin" and is found; a folder below it is not, because
    // only whole relative paths match.
    if (folder == home || relative.contains(folder.mid(home.size() + 1)))
        return true;
    // The user's folders under the names the desktop gave them ("~/下载").
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
          QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation})
        if (QStandardPaths::writableLocation(location) == folder)
            return true;
    return false;
}

// The folder a program installed into the home folder came in: the program's own
// folder (the one above it when that is "bin"), provided its name speaks of the
// program or its entry and it is none of the home's shared folders; otherwise the
// program file alone.
QString installRoot(const QString& program, const QString& entryName)
{
    const QString home = Roots::home();
    // For ~/apps/Foo/bin/foo the folder becomes ~/apps/Foo, whose name contains "foo", so the
    // folder is returned. For ~/.local/bin/foo the step above "bin" gives ~/.local, a shared
    // folder, so the program file alone is. Too wide an answer would count other programs' files
    // as part of this install.
    QString folder = FolderList::parent(program);
    if (FolderList::fileName(folder) == QLatin1String("bin"))
        folder = FolderList::parent(folder);
    if (!folder.startsWith(home + u'/') || isSharedFolder(folder))
        return program;
    const QString name = squeezed(FolderList::fileName(folder));
    const QString programName = squeezed(FolderList::baseName(program));
    const QString title = squeezed(entryName);
    // Names of fewer than three characters are not tried, as they would turn up by chance in
    // unrelated folder names.
    const bool speaks =
        (programName.size() >= 3 && name.contains(programName)) || (title.size() >= 3 && name.contains(title));
    return speaks ? folder : program;
}

// "Obsidian-1.4.16-x86_64.AppImage" → ("Obsidian", "1.4.16").
std::pair<QString, QString> appImageName(const QString& path)
{
    QString base = FolderList::fileName(path);
    if (base.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive))
        base.chop(9);
    for (const char* arch : {"-x86_64", "_x86_64", "-x64", "-amd64", "_amd64", "-aarch64", "-arm64"}) {
        if (base.endsWith(QLatin1String(arch), Qt::CaseInsensitive)) {
            base.chop(qsizetype(strlen(arch)));
            break;
        }
    }
    // Starts at 1 so that a split never leaves an empty name, and splits only where a digit
    // follows: "My-App-2.0" passes its first dash and gives ("My-App", "2.0").
    for (qsizetype i = 1; i + 1 < base.size(); ++i) {
        if ((base.at(i) == u'-' || base.at(i) == u'_') && base.at(i + 1).isDigit())
            return {base.left(i), base.mid(i + 1)};
    }
    return {base, QString()};
}

// Which installed packages need which: a clause of Q's Depends that only P (or
// what P provides) satisfies means removing P removes Q.
QHash<QString, QStringList> neededBy(const QList<Packages::Installed>& installed)
{
    QHash<QString, QSet<QString>> providers;
    for (const Packages::Installed& p : installed) {
        providers[p.name].insert(p.name);
        for (const QStringList& clause : Packages::clauses(p.provides))
            for (const QString& name : clause)
                providers[name].insert(p.name);
    }
    QHash<QString, QStringList> needed;
    for (const Packages::Installed& q : installed) {
        for (const QStringList& clause : Packages::clauses(q.depends)) {
            // A set, so a package that meets a clause under two names counts once. With "a | b"
            // and both installed there are two satisfiers and neither is recorded; with only a
            // installed, q is listed under a. A clause nothing satisfies is skipped too.
            QSet<QString> satisfiers;
            for (const QString& name : clause)
                satisfiers += providers.value(name);
            if (satisfiers.size() != 1)
                continue;
            const QString p = *satisfiers.cbegin();
            if (p != q.name && !needed[p].contains(q.name))
                needed[p].append(q.name);
        }
    }
    return needed;
}

bool isBundleOfPackages(const Packages::Installed& p)
{
    // Only the part after the last slash counts, so "universe/metapackages" and plain
    // "metapackages" both match.
    const QString section = p.section.section(u'/', -1);
    return section == QLatin1String("metapackages") || section == QLatin1String("tasks");
}

// A desktop entry from outside the home folder, kept with its program until all of them can be
// looked up among the packages in one call.
struct SystemEntry {
    DesktopEntries::Application entry;
    QString program;
};

} // namespace

QString FlatpakApp::ref() const
{
    return QStringLiteral("app/") + id + u'/' + arch + u'/' + branch;
}

bool isFlatpakId(const QString& id)
{
    if (id.size() > 255)
        return false;
    // At least three parts, none empty or starting with a digit: "org.example.App" passes,
    // "org.example" and "org.7example.App" do not. No slash gets through, so an accepted id is a
    // single path component.
    const QStringList parts = id.split(u'.');
    if (parts.size() < 3)
        return false;
    for (const QString& part : parts) {
        if (!isWordOf(part, QStringLiteral("_-")) || part.at(0).isDigit())
            return false;
    }
    return true;
}

bool isFlatpakRef(const QString& ref)
{
    // Exactly four parts means that no field can bring in a slash of its own, and a branch that
    // begins with a dot is refused, so ".." cannot lead out of the folder that deployment() names.
    const QStringList parts = ref.split(u'/');
    return parts.size() == 4 && parts[0] == QLatin1String("app") && isFlatpakId(parts[1])
        && isWordOf(parts[2], QStringLiteral("_")) && isWordOf(parts[3], QStringLiteral("_.-"))
        && !parts[3].startsWith(u'.');
}

QList<FlatpakApp> flatpakApps()
{
    if (!Tools::available(flatpakTool))
        return {};
    QList<FlatpakApp> user;
    QList<FlatpakApp> system;
    // Without a terminal flatpak prints one row a line, its columns separated by tabs.
    for (const QByteArray& line :
         toolLines({QStringLiteral("list"), QStringLiteral("--app"),
                    QStringLiteral("--columns=application,name,version,branch,arch,installation")})) {
        const QStringList f = fields(line);
        // Rows with too few fields, such as the empty one after the last newline, go before the
        // fields are read by index.
        if (f.size() < 6)
            continue;
        FlatpakApp app{f[0], f[1], f[2], f[3], f[4], f[5] == QLatin1String("user")};
        // Other installations than the two default ones are not offered: their
        // folders are named only by their own configuration.
        if ((!app.user && f[5] != QLatin1String("system")) || !isFlatpakRef(app.ref()))
            continue;
        // The deployment folder is the application's identity on disk; a ref whose
        // folder is not where this machine keeps it is not one to offer.
        if (!QFileInfo(deployment(app)).isDir())
            continue;
        (app.user ? user : system).append(app);
    }
    return user + system;
}

QSet<QString> runningFlatpaks()
{
    QSet<QString> ids;
    for (const QByteArray& line : toolLines({QStringLiteral("ps"), QStringLiteral("--columns=application")})) {
        const QString id = QString::fromUtf8(line).trimmed();
        if (isFlatpakId(id))
            ids.insert(id);
    }
    return ids;
}

QString userInstallation()
{
    const QString set = qEnvironmentVariable("FLATPAK_USER_DIR");
    return set.startsWith(u'/') ? set : dataHome() + QStringLiteral("/flatpak");
}

QString systemInstallation()
{
    const QString set = qEnvironmentVariable("FLATPAK_SYSTEM_DIR");
    return Roots::system(set.startsWith(u'/') ? set : QStringLiteral("/var/lib/flatpak"));
}

QString deployment(const FlatpakApp& app)
{
    // The id, arch and branch go into the path as they are, so the ref must have passed
    // isFlatpakRef first, as it has in flatpakApps().
    return (app.user ? userInstallation() : systemInstallation()) + QStringLiteral("/app/") + app.id + u'/' + app.arch
        + u'/' + app.branch;
}

bool isAppImage(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link is not taken for an AppImage even when it
    // leads to one.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (path.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive))
        return true;
    // Only files without the suffix are opened. O_NOFOLLOW and O_NONBLOCK cover a path that
    // changed since lstat: a link makes the open fail, and a FIFO does not hold it up.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    char head[11] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    // head starts zeroed, so these comparisons are defined even after a short or failed read,
    // which the length test below then rejects.
    const bool elf = head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    return got == ssize_t(sizeof head) && elf && head[8] == 'A' && head[9] == 'I' && (head[10] == 1 || head[10] == 2);
}

QHash<QString, QDateTime> lastSeen()
{
    QHash<QString, QDateTime> seen;
    QFile file(dataHome() + QStringLiteral("/gnome-shell/application_state"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxStateBytes)
        return seen;
    QXmlStreamReader xml(BoundedRead::upTo(file, maxStateBytes));
    // atEnd() is also true after a parse error, so a damaged file ends the loop and the entries
    // read before the damage are kept. An id met twice keeps its later time.
    while (!xml.atEnd() && seen.size() < maxLines) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("application"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        bool ok = false;
        const qint64 seconds = a.value(QLatin1String("last-seen")).toLongLong(&ok);
        const QString id = a.value(QLatin1String("id")).toString();
        if (ok && seconds > 0 && !id.isEmpty())
            seen.insert(id, QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }
    return seen;
}

QList<App> list(const QString& ownIdentifier)
{
    const QHash<QString, QDateTime> seen = lastSeen();
    const auto seenAs = [&seen](const QString& id) -> std::optional<QDateTime> {
        const auto it = seen.constFind(id + QStringLiteral(".desktop"));
        return it == seen.cend() ? std::nullopt : std::optional<QDateTime>(*it);
    };
    QSet<QString> runningPrograms;
    for (const RunningApp& app : RunningAppList::system()->list())
        runningPrograms.insert(app.bundlePath);
    const auto runs = [&runningPrograms](const QString& program) {
        if (program.isEmpty())
            return false;
        // A program may be reached through a link, so both the path as written and the resolved
        // one are tried. canonicalFilePath() is empty for a file that does not exist, and that is
        // not looked up.
        const QString real = QFileInfo(program).canonicalFilePath();
        return runningPrograms.contains(program) || (!real.isEmpty() && runningPrograms.contains(real));
    };

    QList<App> apps;
    const QList<FlatpakApp> flatpaks = flatpakApps();
    const QSet<QString> runningSandboxes = flatpaks.isEmpty() ? QSet<QString>() : runningFlatpaks();
    for (const FlatpakApp& f : flatpaks) {
        App a;
        a.kind = App::Kind::flatpak;
        a.path = deployment(f);
        a.id = f.id;
        a.ref = f.ref();
        a.name = f.name.isEmpty() ? f.id : f.name;
        a.version = f.version;
        a.systemWide = !f.user;
        a.lastUsed = seenAs(f.id);
        a.running = runningSandboxes.contains(f.id);
        apps.append(a);
    }

    const QString home = Roots::home() + u'/';
    // Entries in flatpak's export folders are left out below, as flatpaks are taken from its own
    // table. The closing slash keeps a folder with a longer name from matching.
    const QStringList exported{userInstallation() + QStringLiteral("/exports/"),
                               systemInstallation() + QStringLiteral("/exports/")};
    QHash<QString, QList<DesktopEntries::Application>> appImageEntries;
    // Holds indexes rather than pointers, since appending to apps may move its elements; they stay
    // valid because apps only grows.
    QHash<QString, qsizetype> homeInstalls; // install root → index in apps
    QList<SystemEntry> systemEntries;
    for (const DesktopEntries::Application& entry : DesktopEntries::applications()) {
        const QString lowerId = entry.id.toLower();
        // ownIdentifier has to come in lower case, as only the entry's id is folded. With
        // "org.foo", the entry "org.Foo.Settings" is skipped and "org.foobar" is not.
        if (!ownIdentifier.isEmpty() && (lowerId == ownIdentifier || lowerId.startsWith(ownIdentifier + u'.')))
            continue;
        if (std::any_of(exported.cbegin(), exported.cend(),
                        [&entry](const QString& folder) { return entry.file.startsWith(folder); }))
            continue;
        const auto group = DesktopEntries::readGroup(entry.file);
        // The key also catches flatpak entries kept outside the export folders, such as a copy
        // among the user's own. An entry that cannot be read is passed over here too.
        if (!group || group->contains("X-Flatpak"))
            continue;
        const QString program = DesktopEntries::programPath(group->value("Exec"));
        if (program.isEmpty())
            continue;
        if (!entry.file.startsWith(home)) {
            systemEntries.append({entry, program});
            continue;
        }
        // The user's entry of a system program (an edited copy) is no install of its own.
        if (!program.startsWith(home))
            continue;
        // Held back rather than added here, so that these entries can be joined at the end with
        // the AppImage files found in the folders.
        if (isAppImage(program)) {
            appImageEntries[program].append(entry);
            continue;
        }
        const QString root = installRoot(program, entry.name);
        // Several entries may belong to one install: the first gives its name, id, program and
        // running state, and later ones only add their file.
        if (const auto known = homeInstalls.constFind(root); known != homeInstalls.cend()) {
            apps[*known].entries.append(entry.file);
            continue;
        }
        App a;
        a.kind = App::Kind::home;
        a.path = root;
        a.id = entry.id;
        a.name = entry.name;
        a.program = program;
        a.entries = {entry.file};
        a.lastUsed = seenAs(entry.id);
        a.running = runs(program);
        homeInstalls.insert(root, apps.size());
        apps.append(a);
    }

    if (!systemEntries.isEmpty()) {
        QStringList logical;
        for (const SystemEntry& s : std::as_const(systemEntries))
            logical.append(Roots::logical(s.entry.file));
        const Packages::FileRecords records = Packages::fileRecords(logical);
        const QList<Packages::Installed> installed = Packages::installed();
        const QHash<QString, QStringList> needed = neededBy(installed);
        // Points into installed, which must therefore stay alive and unchanged for as long as
        // byName is used.
        QHash<QString, const Packages::Installed*> byName;
        QSet<QString> core;
        for (const Packages::Installed& p : installed) {
            byName.insert(p.name, &p);
            // core gathers the packages that are not offered: these, and below them whatever a
            // metapackage or task names in its dependencies, each alternative included. That
            // second step does not add the metapackage itself.
            if (p.essential || p.priority == QLatin1String("required") || p.priority == QLatin1String("important"))
                core.insert(p.name);
            if (isBundleOfPackages(p))
                for (const QStringList& clause : Packages::clauses(p.depends))
                    for (const QString& name : clause)
                        core.insert(name);
        }
        // Keeps the list to one row per package: the first entry with a usable record stands for
        // it, and the package's other entries are passed over.
        QSet<QString> taken;
        for (const SystemEntry& s : std::as_const(systemEntries)) {
            const auto record = records.find(Roots::logical(s.entry.file));
            if (!record || core.contains(record->package) || taken.contains(record->package))
                continue;
            const Packages::Installed* p = byName.value(record->package);
            if (!p || !Packages::isPackageName(p->name))
                continue;
            taken.insert(p->name);
            App a;
            a.kind = App::Kind::package;
            a.path = s.entry.file;
            a.id = s.entry.id;
            a.ref = p->name;
            a.name = s.entry.name;
            a.version = p->version;
            a.program = s.program;
            // From KiB to bytes: 2048 becomes 2097152.
            a.size = p->installedKiB * 1024;
            a.systemWide = true;
            a.lastUsed = seenAs(s.entry.id);
            a.running = runs(s.program);
            a.neededBy = needed.value(p->name);
            apps.append(a);
        }
    }

    // AppImages where they are kept, then those elsewhere in the home folder that
    // an entry of the user's starts.
    QStringList images;
    for (const QString& folder :
         {Roots::inHome(QStringLiteral("Applications")), Roots::inHome(QStringLiteral(".local/bin"))}) {
        for (const QString& name : FolderList::names(folder, false)) {
            const QString path = folder + u'/' + name;
            if (isAppImage(path))
                images.append(path);
        }
    }
    // An entry may start an AppImage already found in the folders, so the check keeps a path from
    // being listed twice.
    for (auto it = appImageEntries.cbegin(); it != appImageEntries.cend(); ++it)
        if (!images.contains(it.key()))
            images.append(it.key());
    for (const QString& path : std::as_const(images)) {
        const QList<DesktopEntries::Application> entries = appImageEntries.value(path);
        const auto [base, version] = appImageName(path);
        App a;
        a.kind = App::Kind::appImage;
        a.path = path;
        // The first entry speaks for the file. Without one, the file name supplies both id and
        // name, and lastUsed stays unset because there is no entry id to look up.
        a.id = entries.isEmpty() ? base : entries.first().id;
        a.name = entries.isEmpty() ? base : entries.first().name;
        a.version = version;
        a.program = path;
        for (const DesktopEntries::Application& e : entries)
            a.entries.append(e.file);
        if (!entries.isEmpty())
            a.lastUsed = seenAs(entries.first().id);
        a.running = runs(path);
        apps.append(a);
    }
    return apps;
}

} // namespace InstalledApps
