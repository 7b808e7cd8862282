/*
 * Builds an in-memory index of the desktop entries and answers lookups by window class from it. A
 * lookup lists the folders and their timestamps, compares them with those of the last build, and
 * reads the files again only when something differs. The index is one static object without a
 * lock, which is why callers must stay on one thread.
 */
#include "DesktopEntries.h"

#include "Language.h"
#include "Roots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace DesktopEntries {

namespace {

// Real entries are a few kilobytes; anything far larger is not read.
constexpr qint64 maxEntrySize = 256 * 1024;
constexpr int maxEntriesPerFolder = 20000;

struct Parsed {
    QString id;
    QString name;
    QString windowClass;
};

QStringList folders()
{
    QStringList dirs;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one. This folder comes first in the list,
    // which gives it precedence in index().
    dirs.append((dataHome.startsWith(u'/') ? dataHome : Roots::inHome(QStringLiteral(".local/share")))
                + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/'))
            dirs.append(Roots::system(dir) + QStringLiteral("/applications"));
    }
    return dirs;
}

// The keys of the [Desktop Entry] group that name the application.
std::optional<Parsed> parse(const QString& path, const QString& id)
{
    QFile file(path);
    if (file.size() > maxEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const bool english = Language::english();
    const QStringList localized = english ? QStringList{QStringLiteral("Name[en_US]"), QStringLiteral("Name[en]")}
                                          : QStringList{QStringLiteral("Name[zh_CN]"), QStringLiteral("Name[zh]")};
    // A key that appears twice keeps its last value.
    QHash<QString, QString> values;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(maxEntrySize)).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as the actions of an entry, may have a Name of their own; it must
            // not replace the application's.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines without "=" and lines with nothing before it. A comment such as "# Name=x"
        // gets past here, but its key "# Name" matches none of those wanted.
        if (!inMain || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key == QLatin1String("Name") || key == QLatin1String("StartupWMClass") || localized.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    if (!values.contains(QStringLiteral("Name")))
        return std::nullopt;
    Parsed entry{id, values.value(QStringLiteral("Name")), values.value(QStringLiteral("StartupWMClass"))};
    // The order of the list decides: in English, Name[en_US] is taken before Name[en], and an
    // empty translation is passed over. If none is left, the plain Name stays.
    for (const QString& key : localized) {
        if (!values.value(key).isEmpty()) {
            entry.name = values.value(key);
            break;
        }
    }
    return entry;
}

struct Index {
    // The folders and stamps this index was built from, in the same order; together they tell
    // whether it is still current.
    QStringList folders;
    QList<QDateTime> stamps;
    QHash<QString, Entry> byClass;  // lower-case StartupWMClass
    QHash<QString, Entry> byId;     // lower-case id
};

// A folder that does not exist gives an invalid date. Two invalid dates compare equal, so a
// missing folder causes no rebuild until it appears.
QList<QDateTime> stampsOf(const QStringList& dirs)
{
    QList<QDateTime> stamps;
    for (const QString& dir : dirs)
        stamps.append(QFileInfo(dir).lastModified());
    return stamps;
}

// The reference points at the static index, which a later call may refill in place, so use it
// before calling again.
const Index& index()
{
    static Index current;
    static bool built = false;
    const QStringList dirs = folders();
    const QList<QDateTime> stamps = stampsOf(dirs);
    if (built && dirs == current.folders && stamps == current.stamps)
        return current;
    current = Index{dirs, stamps, {}, {}};
    built = true;
    // The first folder wins, as on the desktop: the user's own entries hide the
    // system's entries of the same id.
    for (const QString& dir : dirs) {
        const QStringList names = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
        for (qsizetype i = 0; i < names.size() && i < maxEntriesPerFolder; ++i) {
            // Cuts the 8 characters of ".desktop": "firefox.desktop" gives "firefox".
            const QString id = names[i].chopped(8);
            // Only entries that parsed are in byId, so a file that names nothing does not hide one
            // of the same id in a later folder.
            if (current.byId.contains(id.toLower()))
                continue;
            const auto parsed = parse(dir + u'/' + names[i], id);
            if (!parsed)
                continue;
            const Entry entry{parsed->id, parsed->name};
            current.byId.insert(id.toLower(), entry);
            if (!parsed->windowClass.isEmpty() && !current.byClass.contains(parsed->windowClass.toLower()))
                current.byClass.insert(parsed->windowClass.toLower(), entry);
        }
    }
    return current;
}

} // namespace

std::optional<Entry> forWindowClass(const QString& windowClass, const QString& instance)
{
    const Index& entries = index();
    // Both names are tried as a declared StartupWMClass before either is tried as an id, so a
    // declared match on the instance beats an id match on the class.
    for (const QString& name : {windowClass, instance}) {
        if (!name.isEmpty() && entries.byClass.contains(name.toLower()))
            return entries.byClass.value(name.toLower());
    }
    for (const QString& name : {windowClass, instance}) {
        if (!name.isEmpty() && entries.byId.contains(name.toLower()))
            return entries.byId.value(name.toLower());
    }
    return std::nullopt;
}

} // namespace DesktopEntries
