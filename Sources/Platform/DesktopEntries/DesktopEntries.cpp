#include "DesktopEntries.h"

#include "Language.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace DesktopEntries {

// What one file says, kept whole so that each lookup applies its own rules.
struct Record {
    QString id;
    QString name;
    QString icon;
    QString windowClass;
    QString program; // the file name of the program the Exec line starts
    bool named = false;
    bool application = false;
    bool hidden = false;
};

struct Index {
    QList<Record> records;                  // in search order
    QHash<QString, qsizetype> namedByClass; // lower-case StartupWMClass
    QHash<QString, qsizetype> namedById;    // lower-case id
    QHash<QString, QString> iconByClass;    // lower-case StartupWMClass → icon
    QHash<QString, QString> iconById;       // lower-case id → icon
    QHash<QString, QString> iconByProgram;  // Exec program's file name → icon
};

namespace {

// Real entries are a few kilobytes; anything far larger is not read.
constexpr qint64 maxEntrySize = 256 * 1024;
constexpr int maxEntries = 20000;

QStringList folders()
{
    QStringList list;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!home.startsWith(u'/'))
        home = Roots::inHome(QStringLiteral(".local/share"));
    list.append(home + QStringLiteral("/applications"));
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : dirs) {
        if (dir.startsWith(u'/'))
            list.append(Roots::system(dir + QStringLiteral("/applications")));
    }
    return list;
}

// The keys of the [Desktop Entry] group; other groups (actions) name other things.
Record parse(const QString& path, const QString& id)
{
    Record record;
    record.id = id;
    const auto group = readGroup(path);
    if (!group)
        return record;
    const bool english = Language::english();
    const QByteArrayList localized =
        english ? QByteArrayList{"Name[en_US]", "Name[en]"} : QByteArrayList{"Name[zh_CN]", "Name[zh]"};
    record.named = group->contains("Name");
    record.name = group->value("Name");
    record.application = group->value("Type") == u"Application";
    record.icon = group->value("Icon");
    record.windowClass = group->value("StartupWMClass");
    record.program = QFileInfo(execProgram(group->value("Exec"))).fileName();
    record.hidden = group->value("Hidden") == u"true";
    for (const QByteArray& key : localized) {
        if (!group->value(key).isEmpty()) {
            record.name = group->value(key);
            break;
        }
    }
    return record;
}

std::shared_ptr<const Index> build(const QStringList& dirs)
{
    auto built = std::make_shared<Index>();
    Index& index = *built;
    for (const QString& dir : dirs) {
        for (const QString& sub : QStringList{QString()} + QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = sub.isEmpty() ? dir : dir + u'/' + sub;
            for (const QString& name : QDir(path).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
                if (index.records.size() >= maxEntries)
                    break;
                const QString id = sub.isEmpty() ? name.chopped(8) : sub + u'-' + name.chopped(8);
                index.records.append(parse(path + u'/' + name, id));
            }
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
        // Icons: the first file of an id hides the later ones, shown or not.
        const bool shadowed = seen.contains(r.id);
        seen.insert(r.id);
        if (shadowed || !r.application || r.hidden || r.icon.isEmpty())
            continue;
        if (!r.windowClass.isEmpty() && !index.iconByClass.contains(r.windowClass.toLower()))
            index.iconByClass.insert(r.windowClass.toLower(), r.icon);
        index.iconById.insert(r.id.toLower(), r.icon);
        if (!r.program.isEmpty() && !index.iconByProgram.contains(r.program))
            index.iconByProgram.insert(r.program, r.icon);
    }
    return built;
}

QMutex mutex;

// The current index, rebuilt when the folders or their change times moved on.
std::shared_ptr<const Index> current()
{
    QMutexLocker locker(&mutex);
    static std::shared_ptr<const Index> index;
    static QStringList builtFor;
    static QList<qint64> stamps;
    const QStringList dirs = folders();
    // Asked on every monitor cycle, so the folders' change times come straight
    // from stat, never through local-time conversion.
    QList<qint64> now;
    for (const QString& dir : dirs) {
        struct stat st {};
        now.append(::stat(QFile::encodeName(dir).constData(), &st) == 0
                       ? qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec
                       : -1);
    }
    if (!index || dirs != builtFor || now != stamps) {
        index = build(dirs);
        builtFor = dirs;
        stamps = now;
    }
    return index;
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
    const Index& index = *m_index;
    const QString cls = windowClass.toLower();
    if (!cls.isEmpty()) {
        if (const auto it = index.iconByClass.constFind(cls); it != index.iconByClass.cend())
            return *it;
        if (const auto it = index.iconById.constFind(cls); it != index.iconById.cend())
            return *it;
    }
    const QString program = QFileInfo(executable).fileName();
    return program.isEmpty() ? QString() : index.iconByProgram.value(program);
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

std::optional<Group> readGroup(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > maxEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(maxEntrySize);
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

bool tryExecFound(const Group& group)
{
    if (!group.contains("TryExec"))
        return true;
    const QString program = group.value("TryExec");
    const auto executable = [](const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.constData(), X_OK) == 0;
    };
    if (program.startsWith(u'/'))
        return executable(Roots::system(program));
    if (program.isEmpty() || program.contains(u'/'))
        return false;
    const QStringList folders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return folder.startsWith(u'/') && executable(Roots::system(folder + u'/' + program));
    });
}

bool forThisDesktop(const Group& group)
{
    return showsIn(group, currentDesktops()) && tryExecFound(group);
}

QString execProgram(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            word.append(exec[++i]);
        } else if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c.isSpace() && !quoted) {
            if (started)
                words.append(std::exchange(word, QString()));
            started = false;
        } else {
            word.append(c);
            started = true;
        }
    }
    if (started)
        words.append(word);
    for (const QString& w : words) {
        if (w == u"env" || w.contains(u'='))
            continue;
        return w;
    }
    return {};
}

} // namespace DesktopEntries
