#include "DesktopEntries.h"

#include "BoundedRead.h"
#include "Language.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace DesktopEntries {

// What one file says, kept whole so that each lookup applies its own rules.
struct Record {
    QString file;
    QString id;
    QString name;
    QString icon;
    QString windowClass;
    QString program; // the file name of the program the Exec line starts
    QStringList categories;
    Group conditions; // OnlyShowIn, NotShowIn and TryExec as the file has them
    bool named = false;
    bool application = false;
    bool hidden = false;
    bool noDisplay = false;
    bool inTerminal = false;
};

// A file or folder as stat saw it: a change of any of these means it changed.
struct Stamp {
    qint64 modified = -1; // nanoseconds; -1 when it could not be read
    qint64 size = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool settled = true; // taken at least a step after the last change

    // Whether a later stamp of the same path shows that nothing changed since
    // this one was taken.
    bool vouchesFor(const Stamp& later) const
    {
        return settled && modified == later.modified && size == later.size && inode == later.inode
            && device == later.device;
    }
};

// One folder as last read: its entries in name order, each with the stamp of its
// file, and the subfolders searched with it.
struct Folder {
    Stamp stamp;
    QList<std::pair<Stamp, Record>> entries;
    QStringList subfolders;
};

namespace {

// Change times move in steps: a tick of the kernel's clock (10 ms at most) where
// they keep fractions of a second, a whole second on some file systems and two on
// FAT where they don't. A change made within one step of a stat can leave the time
// it saw (and a folder on ext4 keeps its size when a name is added), so a stamp
// taken that soon after a change cannot vouch for the next look.
constexpr qint64 fineStepNs = 50'000'000;
constexpr qint64 coarseStepNs = 2'000'000'000;

Stamp stampOf(const QString& path)
{
    // Asked on every monitor cycle, so change times come straight from stat,
    // never through local-time conversion. The clock is read first, so a stamp
    // never seems older than it is.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    const qint64 step = st.st_mtim.tv_nsec != 0 ? fineStepNs : coarseStepNs;
    return {modified, qint64(st.st_size), quint64(st.st_ino), quint64(st.st_dev),
            qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - modified >= step};
}

} // namespace

// The entries a running application may belong to, by what it shows of itself:
// the class of its windows, else the file name of its program.
struct Matches {
    QHash<QString, qsizetype> byClass;   // lower-case StartupWMClass
    QHash<QString, qsizetype> byId;      // lower-case id
    QHash<QString, qsizetype> byProgram; // Exec program's file name

    void add(const Record& r, qsizetype i)
    {
        if (!r.windowClass.isEmpty() && !byClass.contains(r.windowClass.toLower()))
            byClass.insert(r.windowClass.toLower(), i);
        byId.insert(r.id.toLower(), i);
        if (!r.program.isEmpty() && !byProgram.contains(r.program))
            byProgram.insert(r.program, i);
    }
    qsizetype find(const QString& windowClass, const QString& executable) const
    {
        const QString cls = windowClass.toLower();
        if (!cls.isEmpty()) {
            if (const auto it = byClass.constFind(cls); it != byClass.cend())
                return *it;
            if (const auto it = byId.constFind(cls); it != byId.cend())
                return *it;
        }
        const QString program = QFileInfo(executable).fileName();
        return program.isEmpty() ? -1 : byProgram.value(program, -1);
    }
};

struct Index {
    QStringList searched;                   // the folders it was built for
    QHash<QString, Folder> folders;         // every folder read, subfolders included
    QList<Record> records;                  // in search order
    QList<qsizetype> shown;                 // the first record of each id that the menu may list
    QHash<QString, qsizetype> namedByClass; // lower-case StartupWMClass
    QHash<QString, qsizetype> namedById;    // lower-case id
    Matches applications;                   // the first record of each id, shown applications only
    Matches withIcons;                      // the same, those that name an icon
};

namespace {

// Real entries are a few kilobytes; anything far larger is not read.
constexpr qint64 maxEntrySize = 256 * 1024;
constexpr int maxEntries = 20000;
// Every folder read is looked at again on each lookup to see whether it changed,
// so a deep or wide tree under a search folder is read only this far.
constexpr int maxFolders = 1000;
constexpr int maxDepth = 16;

// The keys of the [Desktop Entry] group; other groups (actions) name other things.
Record parse(const QString& path, const QString& id)
{
    Record record;
    record.file = path;
    record.id = id;
    const auto group = readGroup(path);
    if (!group)
        return record;
    record.named = group->contains("Name");
    record.name = localizedName(*group);
    record.application = group->value("Type") == u"Application";
    record.icon = group->value("Icon");
    record.windowClass = group->value("StartupWMClass");
    record.program = QFileInfo(execProgram(group->value("Exec"))).fileName();
    record.categories = listValue(group->value("Categories"));
    record.hidden = group->value("Hidden") == u"true";
    record.noDisplay = group->value("NoDisplay") == u"true";
    record.inTerminal = group->value("Terminal") == u"true";
    for (const char* key : {"OnlyShowIn", "NotShowIn", "TryExec"}) {
        if (group->contains(key))
            record.conditions.insert(key, group->value(key));
    }
    return record;
}

// A folder's entries and the names of its subfolders, with the files that kept
// their stamp taken from the last reading.
Folder readFolder(const QString& path, const QString& idPrefix, const Folder* last, Stamp stamp)
{
    Folder folder;
    folder.stamp = stamp;
    if (stamp.modified < 0)
        return folder;
    QHash<QString, const std::pair<Stamp, Record>*> before;
    if (last) {
        for (const auto& entry : last->entries)
            before.insert(entry.second.file, &entry);
    }
    const QDir dir(path);
    for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
        if (folder.entries.size() >= maxEntries)
            break;
        const QString file = path + u'/' + name;
        const Stamp fileStamp = stampOf(file);
        const auto known = before.constFind(file);
        if (known != before.cend() && (*known)->first.vouchesFor(fileStamp))
            folder.entries.append(**known);
        else
            folder.entries.append({fileStamp, parse(file, idPrefix + name.chopped(8))});
    }
    folder.subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return folder;
}

std::shared_ptr<const Index> build(const QStringList& dirs, const Index* last)
{
    auto built = std::make_shared<Index>();
    Index& index = *built;
    index.searched = dirs;
    const auto take = [&](const QString& path, const QString& prefix, Stamp stamp) -> const Folder& {
        const Folder* before = nullptr;
        if (last) {
            if (const auto it = last->folders.constFind(path); it != last->folders.cend())
                before = &*it;
        }
        if (before && before->stamp.vouchesFor(stamp))
            return *index.folders.insert(path, *before);
        return *index.folders.insert(path, readFolder(path, prefix, before, stamp));
    };
    // Every subfolder, at any depth, is part of its entries' ids
    // (wine/Programs/App/x.desktop is "wine-Programs-App-x"). A folder is read
    // once however many links lead to it, so a link back up lists nothing twice.
    QSet<std::pair<quint64, quint64>> visited;
    struct Pending {
        QString path, prefix;
        int depth;
    };
    for (const QString& dir : dirs) {
        std::vector<Pending> pending{{dir, QString(), 0}};
        while (!pending.empty() && index.folders.size() < maxFolders) {
            const Pending at = std::move(pending.back());
            pending.pop_back();
            const Stamp stamp = stampOf(at.path);
            if (stamp.modified >= 0) {
                const std::pair<quint64, quint64> identity{stamp.device, stamp.inode};
                if (visited.contains(identity))
                    continue;
                visited.insert(identity);
            }
            const Folder& folder = take(at.path, at.prefix, stamp);
            for (const auto& entry : folder.entries) {
                if (index.records.size() < maxEntries)
                    index.records.append(entry.second);
            }
            if (at.depth >= maxDepth)
                continue;
            // Last pushed, first read: subfolders in name order.
            for (auto sub = folder.subfolders.crbegin(); sub != folder.subfolders.crend(); ++sub)
                pending.push_back({at.path + u'/' + *sub, at.prefix + *sub + u'-', at.depth + 1});
        }
    }

    QSet<QString> seen;
    for (qsizetype i = 0; i < index.records.size(); ++i) {
        const Record& r = index.records[i];
        // Naming: the first entry of an id that has a Name wins; between
        // different entries the first found wins.
        if (r.named && !index.namedById.contains(r.id.toLower())) {
            index.namedById.insert(r.id.toLower(), i);
            if (!r.windowClass.isEmpty() && !index.namedByClass.contains(r.windowClass.toLower()))
                index.namedByClass.insert(r.windowClass.toLower(), i);
        }
        // Shown entries: the first file of an id hides the later ones, shown or not.
        const bool shadowed = seen.contains(r.id);
        seen.insert(r.id);
        if (shadowed || !r.application || r.hidden)
            continue;
        if (r.named && !r.noDisplay)
            index.shown.append(i);
        index.applications.add(r, i);
        if (!r.icon.isEmpty())
            index.withIcons.add(r, i);
    }
    return built;
}

bool unchanged(const Index& index, const QStringList& dirs)
{
    if (index.searched != dirs)
        return false;
    for (auto it = index.folders.cbegin(); it != index.folders.cend(); ++it) {
        if (!it->stamp.vouchesFor(stampOf(it.key())))
            return false;
    }
    return true;
}

QMutex mutex;
std::shared_ptr<const Index> latest;

// The current index. A changed folder is read again outside the lock, from the
// index it replaces, so a lookup on the main thread never waits for the reading
// of a worker; two threads that both see a change both read it, and the last one
// to finish is kept.
std::shared_ptr<const Index> current()
{
    std::shared_ptr<const Index> index;
    {
        QMutexLocker locker(&mutex);
        index = latest;
    }
    const QStringList dirs = folders();
    if (index && unchanged(*index, dirs))
        return index;
    index = build(dirs, index.get());
    QMutexLocker locker(&mutex);
    latest = index;
    return index;
}

bool executable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.constData(), X_OK) == 0;
}

// The program of that name in a $PATH folder (under the system root), or empty.
QString inPath(const QString& program)
{
    if (program.isEmpty() || program.contains(u'/'))
        return {};
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        const QString path = Roots::system(folder + u'/' + program);
        if (folder.startsWith(u'/') && executable(path))
            return path;
    }
    return {};
}

} // namespace

std::optional<Entry> forWindowClass(const QString& windowClass, const QString& instance)
{
    const std::shared_ptr<const Index> shared = current();
    const Index& index = *shared;
    for (const auto* map : {&index.namedByClass, &index.namedById}) {
        for (const QString& name : {windowClass, instance}) {
            if (name.isEmpty())
                continue;
            if (const auto it = map->constFind(name.toLower()); it != map->cend()) {
                const Record& r = index.records[*it];
                return Entry{r.id, r.name};
            }
        }
    }
    return std::nullopt;
}

QString iconFor(const QString& windowClass, const QString& executable)
{
    return icons().iconFor(windowClass, executable);
}

Icons icons()
{
    Icons icons;
    icons.m_index = current();
    return icons;
}

QString Icons::iconFor(const QString& windowClass, const QString& executable) const
{
    const qsizetype i = m_index->withIcons.find(windowClass, executable);
    return i < 0 ? QString() : m_index->records.at(i).icon;
}

QString Icons::fileFor(const QString& windowClass, const QString& executable) const
{
    const qsizetype i = m_index->applications.find(windowClass, executable);
    return i < 0 ? QString() : m_index->records.at(i).file;
}

QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar c = value[++i];
        switch (c.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        default: out += c; break;
        }
    }
    return out;
}

QString escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        switch (value[i].unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        // Blanks at the start of a value would be taken for the space around "=".
        case ' ': out += i == 0 ? QStringLiteral("\\s") : QStringLiteral(" "); break;
        default: out += value[i]; break;
        }
    }
    return out;
}

std::optional<Group> readGroup(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > maxEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = BoundedRead::upTo(file, maxEntrySize);
    Group group;
    bool inMain = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        // The first line of a key counts, as the desktop reads it.
        if (!group.contains(key))
            group.insert(key, unescapeValue(QString::fromUtf8(line.mid(eq + 1)).trimmed()));
    }
    return group;
}

QString localizedName(const Group& group)
{
    const QByteArrayList localized =
        Language::english() ? QByteArrayList{"Name[en_US]", "Name[en]"} : QByteArrayList{"Name[zh_CN]", "Name[zh]"};
    for (const QByteArray& key : localized) {
        if (!group.value(key).isEmpty())
            return group.value(key);
    }
    return group.value("Name");
}

QStringList listValue(const QString& value)
{
    return value.split(u';', Qt::SkipEmptyParts);
}

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

bool showsIn(const Group& group, const QStringList& desktops)
{
    const QStringList only = listValue(group.value("OnlyShowIn"));
    const QStringList notIn = listValue(group.value("NotShowIn"));
    for (const QString& desktop : desktops) {
        if (only.contains(desktop))
            return true;
        if (notIn.contains(desktop))
            return false;
    }
    return !group.contains("OnlyShowIn");
}

namespace {

// Where a program an entry names lies, empty when it is not there as an executable
// file: a program in the home folder (a bundle in ~/Applications) is never under
// the system root.
QString programLocation(const QString& program)
{
    if (!program.startsWith(u'/'))
        return inPath(program);
    const bool inHome = program.startsWith(Roots::home() + u'/');
    const QString path = inHome ? program : Roots::system(program);
    return executable(path) ? path : QString();
}

} // namespace

bool programFound(const QString& program)
{
    return !programLocation(program).isEmpty();
}

bool tryExecFound(const Group& group)
{
    return !group.contains("TryExec") || programFound(group.value("TryExec"));
}

bool forThisDesktop(const Group& group)
{
    return showsIn(group, currentDesktops()) && tryExecFound(group);
}

namespace {

// A word of an Exec value, with which of its characters stood inside quotes: a
// field code there stands for text within the word, never for words of its own.
struct ExecWord {
    QString text;
    std::vector<bool> quoted;
};

std::optional<QList<ExecWord>> splitExec(const QString& exec)
{
    QList<ExecWord> words;
    ExecWord word;
    bool quoted = false;
    bool started = false;
    const auto add = [&](QChar c) {
        word.text.append(c);
        word.quoted.push_back(quoted);
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            add(exec[++i]);
        } else if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c.isSpace() && !quoted) {
            if (started)
                words.append(std::exchange(word, ExecWord()));
            started = false;
        } else {
            add(c);
            started = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (started)
        words.append(word);
    return words;
}

} // namespace

std::optional<QStringList> execWords(const QString& exec)
{
    const auto words = splitExec(exec);
    if (!words)
        return std::nullopt;
    QStringList texts;
    for (const ExecWord& word : *words)
        texts.append(word.text);
    return texts;
}

QString execProgram(const QString& exec)
{
    for (const QString& w : execWords(exec).value_or(QStringList())) {
        if (w == u"env" || w.contains(u'='))
            continue;
        return w;
    }
    return {};
}

std::optional<QStringList> command(const Group& group, const QString& file)
{
    const auto words = splitExec(group.value("Exec"));
    if (!words)
        return std::nullopt;
    QStringList args;
    for (const auto& [word, quoted] : *words) {
        if (word == u"%i" && !quoted[0]) {
            if (!group.value("Icon").isEmpty())
                args << QStringLiteral("--icon") << group.value("Icon");
            continue;
        }
        QString out;
        bool dropped = false;
        bool coded = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            coded = true;
            switch (word[++i].unicode()) {
            case '%': out += u'%'; break;
            case 'c': out += localizedName(group); break;
            case 'k': out += file; break;
            // No files are opened: the word that would carry them goes, unless
            // the code stands inside quotes, where it is text of its word
            // (sh -c "echo %f" still runs "echo ").
            case 'f':
            case 'F':
            case 'u':
            case 'U': dropped = dropped || !quoted[size_t(i)]; break;
            default: break; // %i inside a word, the deprecated codes, unknown ones
            }
        }
        // A word of unquoted codes that stand for nothing here is no word.
        const bool allQuoted = std::all_of(quoted.cbegin(), quoted.cend(), [](bool q) { return q; });
        if (!dropped && !(coded && out.isEmpty() && !allQuoted))
            args.append(out);
    }
    if (args.isEmpty() || args.front().isEmpty())
        return std::nullopt;
    if (group.value("Terminal") == u"true") {
        const QStringList runIn = terminal();
        if (runIn.isEmpty())
            return std::nullopt;
        args = runIn + args;
    }
    return args;
}

QStringList terminal()
{
    // Debian's alternative is the user's choice and takes -e with a whole
    // argument vector; the others are what a desktop without it brings.
    const std::pair<const char*, const char*> known[] = {
        {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
        {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"xterm", "-e"},
    };
    for (const auto& [program, option] : known) {
        const QString path = inPath(QString::fromLatin1(program));
        if (!path.isEmpty())
            return {path, QString::fromLatin1(option)};
    }
    return {};
}

std::optional<LaunchFailure> start(const QString& file)
{
    using Kind = LaunchFailure::Kind;
    const auto group = readGroup(file);
    if (!group || group->value("Type") != u"Application")
        return LaunchFailure{Kind::notAnApplication, {}};
    const QString program = execProgram(group->value("Exec"));
    const auto args = command(*group, file);
    if (!args)
        return LaunchFailure{
            program.isEmpty() || group->value("Terminal") != u"true" ? Kind::noCommand : Kind::noTerminal, program};
    // The program as the detached start looks for it: a path, or a name on PATH.
    const QString first = args->front();
    if (first.contains(u'/') ? !QFileInfo(first).isFile() : QStandardPaths::findExecutable(first).isEmpty())
        return LaunchFailure{Kind::programMissing, first};
    QString folder = group->value("Path");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Roots::home();
    QProcess process;
    process.setProgram(first);
    process.setArguments(args->mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(folder);
    if (!process.startDetached())
        return LaunchFailure{Kind::notStarted, first};
    return std::nullopt;
}

bool launch(const QString& file)
{
    return !start(file).has_value();
}

QList<Application> applications()
{
    const std::shared_ptr<const Index> index = current();
    const QStringList desktops = currentDesktops();
    std::optional<bool> hasTerminal;
    QList<Application> list;
    for (const qsizetype i : index->shown) {
        const Record& r = index->records.at(i);
        if (!showsIn(r.conditions, desktops) || !tryExecFound(r.conditions))
            continue;
        if (r.inTerminal) {
            if (!hasTerminal)
                hasTerminal = !terminal().isEmpty();
            if (!*hasTerminal)
                continue;
        }
        list.append({r.file, r.id, r.name, r.icon, r.categories});
    }
    return list;
}

QStringList ids()
{
    const std::shared_ptr<const Index> index = current();
    QStringList list;
    QSet<QString> seen;
    for (const Record& r : index->records) {
        if (!seen.contains(r.id)) {
            seen.insert(r.id);
            list.append(r.id);
        }
    }
    return list;
}

QString programPath(const QString& exec)
{
    return programLocation(execProgram(exec));
}

QString fileOf(const QString& id)
{
    const std::shared_ptr<const Index> index = current();
    for (const Record& r : index->records) {
        if (r.id == id)
            return r.file;
    }
    return {};
}

QStringList dataFolders()
{
    QStringList list;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!home.startsWith(u'/'))
        home = Roots::inHome(QStringLiteral(".local/share"));
    list.append(home);
    // Flatpak exports its applications here and puts both folders in front of the
    // system's on login; a session started otherwise still sees them.
    const QString flatpakUser = home + QStringLiteral("/flatpak/exports/share");
    const QString flatpakSystem = Roots::system(QStringLiteral("/var/lib/flatpak/exports/share"));
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/'))
            dirs.append(Roots::system(QDir::cleanPath(dir)));
    }
    if (dirs.isEmpty())
        dirs = {Roots::system(QStringLiteral("/usr/local/share")), Roots::system(QStringLiteral("/usr/share"))};
    for (const QString& flatpak : {flatpakUser, flatpakSystem}) {
        if (!dirs.contains(flatpak))
            list.append(flatpak);
    }
    for (const QString& dir : dirs) {
        if (!list.contains(dir))
            list.append(dir);
    }
    return list;
}

QStringList folders()
{
    QStringList list;
    for (const QString& dir : dataFolders())
        list.append(dir + QStringLiteral("/applications"));
    return list;
}

QString execQuote(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    if (!argument.isEmpty()
        && std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Inside the entry's string value a backslash is itself escaped once more, and
    // a "%" would read as a field code.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

} // namespace DesktopEntries
