#include "DefaultApps.h"

#include "AtomicFile.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <functional>
#include <optional>

namespace DefaultApps {

namespace {

constexpr auto defaultsGroup = "[Default Applications]";
// Lists are small; anything larger is not one, and is neither read nor rewritten.
constexpr qint64 maxListBytes = 1 << 20;

QMutex writeMutex;

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", Roots::inHome(QStringLiteral(".config")));
}
QString dataHome()
{
    return envOr("XDG_DATA_HOME", Roots::inHome(QStringLiteral(".local/share")));
}

// System folders of a search path, inside the system root.
QStringList systemDirs(const char* name, const QString& fallback)
{
    QStringList dirs;
    for (const QString& dir : envOr(name, fallback).split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/'))
            dirs.append(Roots::system(dir));
    }
    return dirs;
}

QStringList desktops()
{
    QStringList names;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        names.append(d.toLower());
    return names;
}

// Every mimeapps.list in lookup order, whether or not it exists.
QStringList listsInOrder()
{
    QStringList configDirs{configHome()};
    configDirs += systemDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList dataDirs{dataHome() + QStringLiteral("/applications")};
    for (const QString& d : systemDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dataDirs.append(d + QStringLiteral("/applications"));

    QStringList lists;
    const QStringList names = desktops();
    for (const QString& dir : configDirs + dataDirs) {
        for (const QString& desktop : names)
            lists.append(dir + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        lists.append(dir + QStringLiteral("/mimeapps.list"));
    }
    return lists;
}

bool installed(const QString& desktopId)
{
    if (desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return false;
    QStringList dirs{dataHome()};
    dirs += systemDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dirs) {
        if (QFileInfo(dir + QStringLiteral("/applications/") + desktopId).isFile())
            return true;
    }
    return false;
}

// True when `err` is 0; else false with the errno in *error (when given).
bool succeeded(int err, int* error)
{
    if (error)
        *error = err;
    return err == 0;
}

// The file's lines, or nothing when it is missing, unreadable or too large.
std::optional<QStringList> readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxListBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maxListBytes + 1);
    if (bytes.size() > maxListBytes)
        return std::nullopt;
    return QString::fromUtf8(bytes).split(u'\n');
}

bool isGroupHeader(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

// The key of a "key=value" line, or the empty text.
QString keyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

QStringList idsOf(const QString& line)
{
    QStringList ids;
    for (const QString& id : line.mid(line.indexOf(u'=') + 1).split(u';', Qt::SkipEmptyParts)) {
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    }
    return ids;
}

QString defaultsLine(const QString& type, const QStringList& ids)
{
    return type + u'=' + ids.join(u';') + u';';
}

// Rewrites the defaults of each type in the user's list through `edit` (which gets
// the ids listed now and returns the new ones; none drops the line).
int editUserDefaults(const QStringList& types, const std::function<QStringList(const QStringList&)>& edit)
{
    QMutexLocker lock(&writeMutex);
    const QString path = userList();
    QStringList lines;
    if (QFileInfo::exists(path)) {
        const auto read = readLines(path);
        if (!read)
            return EIO;
        lines = *read;
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == QLatin1StringView(defaultsGroup)) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QString::fromLatin1(defaultsGroup));
        group = lines.size() - 1;
    }
    qsizetype end = group + 1;
    while (end < lines.size() && !isGroupHeader(lines[end]))
        ++end;

    bool changed = false;
    for (const QString& type : types) {
        qsizetype at = -1;
        for (qsizetype i = group + 1; i < end; ++i) {
            if (keyOf(lines[i]) == type) {
                at = i;
                break;
            }
        }
        const QStringList before = at >= 0 ? idsOf(lines[at]) : QStringList();
        const QStringList after = edit(before);
        if (after == before && at >= 0)
            continue;
        if (after.isEmpty()) {
            if (at >= 0) {
                lines.removeAt(at);
                --end;
                changed = true;
            }
            continue;
        }
        if (at >= 0) {
            lines[at] = defaultsLine(type, after);
        } else {
            // After the group's last entry, before any blank lines that end it.
            qsizetype insert = end;
            while (insert > group + 1 && lines[insert - 1].trimmed().isEmpty())
                --insert;
            lines.insert(insert, defaultsLine(type, after));
            ++end;
        }
        changed = true;
    }
    if (!changed)
        return 0;
    return AtomicFile::write(path, (lines.join(u'\n') + u'\n').toUtf8(), AtomicFile::Folders::make);
}

} // namespace

QString userList()
{
    return configHome() + QStringLiteral("/mimeapps.list");
}

QString userApplications()
{
    return dataHome() + QStringLiteral("/applications");
}

QString defaultFor(const QString& mediaType)
{
    for (const QString& list : listsInOrder()) {
        const auto lines = readLines(list);
        if (!lines)
            continue;
        bool inDefaults = false;
        for (const QString& line : *lines) {
            if (isGroupHeader(line)) {
                inDefaults = line.trimmed() == QLatin1StringView(defaultsGroup);
                continue;
            }
            if (!inDefaults || keyOf(line) != mediaType)
                continue;
            for (const QString& id : idsOf(line)) {
                if (installed(id))
                    return id;
            }
        }
    }
    return {};
}

bool setDefault(const QStringList& mediaTypes, const QString& desktopId, int* error)
{
    return succeeded(editUserDefaults(mediaTypes,
                                      [&desktopId](const QStringList& ids) {
                                          QStringList now{desktopId};
                                          for (const QString& id : ids) {
                                              if (id != desktopId)
                                                  now.append(id);
                                          }
                                          return now;
                                      }),
                     error);
}

bool removeDefault(const QStringList& mediaTypes, const QString& desktopId, int* error)
{
    return succeeded(editUserDefaults(mediaTypes,
                                      [&desktopId](QStringList ids) {
                                          ids.removeAll(desktopId);
                                          return ids;
                                      }),
                     error);
}

QString execLine(const QString& program)
{
    // Desktop-entry quoting: an argument with a reserved character is put in
    // double quotes, inside which ", `, $ and \ take a backslash; a literal % is
    // doubled. The value itself then escapes its backslashes once more.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    QString arg = program;
    arg.replace(u'%', QStringLiteral("%%"));
    bool quote = false;
    for (QChar c : arg)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted;
        for (QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        arg = u'"' + quoted + u'"';
    }
    arg.replace(u'\\', QStringLiteral("\\\\"));
    return arg + QStringLiteral(" %F");
}

bool installEntry(const QString& desktopId, const QString& name, const QString& program, const QStringList& mediaTypes,
                  int* error)
{
    // A line break would end the value and start lines of its own.
    if (desktopId.contains(u'/') || program.contains(u'\n') || program.contains(u'\r') || name.contains(u'\n'))
        return succeeded(EINVAL, error);
    QMutexLocker lock(&writeMutex);
    const QString dir = userApplications();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "MimeType=%3;\n"
                                         "Icon=package-x-generic\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "Categories=Utility;Archiving;Compression;\n")
                              .arg(name, execLine(program), mediaTypes.join(u';'));
    return succeeded(AtomicFile::write(dir + u'/' + desktopId, entry.toUtf8(), AtomicFile::Folders::make), error);
}

bool removeEntry(const QString& desktopId)
{
    if (desktopId.contains(u'/'))
        return false;
    QMutexLocker lock(&writeMutex);
    const QString path = userApplications() + u'/' + desktopId;
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace DefaultApps
