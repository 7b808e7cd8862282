#include "Roots.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace Roots {

QString home()
{
    QString h = qEnvironmentVariable("HOME");
    if (h.isEmpty())
        h = QDir::homePath();
    while (h.size() > 1 && h.endsWith(u'/'))
        h.chop(1);
    return h;
}

QString systemRoot()
{
    QString r = qEnvironmentVariable("QUELDA_SYSTEM_ROOT");
    while (r.endsWith(u'/'))
        r.chop(1);
    return r;
}

QString system(const QString& path)
{
    if (!path.startsWith(u'/'))
        return path;
    const QString root = systemRoot();
    if (root.isEmpty())
        return path;
    if (path == QLatin1String("/"))
        return root;
    return root + path;
}

QString logical(const QString& path)
{
    const QString root = systemRoot();
    if (root.isEmpty())
        return path;
    if (path == root)
        return QStringLiteral("/");
    if (path.startsWith(root) && path.at(root.size()) == u'/')
        return path.mid(root.size());
    return path;
}

QString inHome(const QString& relative)
{
    return home() + u'/' + relative;
}

namespace {

// The key of each folder in user-dirs.dirs and the name it has without one.
std::pair<QByteArray, QString> userFolderNames(UserFolder folder)
{
    switch (folder) {
    case UserFolder::desktop: return {"XDG_DESKTOP_DIR", QStringLiteral("Desktop")};
    case UserFolder::documents: return {"XDG_DOCUMENTS_DIR", QStringLiteral("Documents")};
    case UserFolder::downloads: return {"XDG_DOWNLOAD_DIR", QStringLiteral("Downloads")};
    case UserFolder::pictures: return {"XDG_PICTURES_DIR", QStringLiteral("Pictures")};
    case UserFolder::movies: return {"XDG_VIDEOS_DIR", QStringLiteral("Movies")};
    case UserFolder::music: return {"XDG_MUSIC_DIR", QStringLiteral("Music")};
    }
    return {};
}

void skipBlanks(const QByteArray& line, qsizetype& at)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
}

// The path a line of user-dirs.dirs gives the key, as the file's bytes; empty when
// the line is not that key's or is not of the form xdg-user-dirs writes.
QByteArray userDirValue(const QByteArray& line, const QByteArray& key, const QByteArray& homeBytes)
{
    qsizetype at = 0;
    skipBlanks(line, at);
    if (!line.mid(at).startsWith(key))
        return {};
    at += key.size();
    skipBlanks(line, at);
    if (at >= line.size() || line[at] != '=')
        return {};
    ++at;
    skipBlanks(line, at);
    if (at >= line.size() || line[at] != '"')
        return {};
    const qsizetype close = line.lastIndexOf('"');
    if (close <= at)
        return {};
    const QByteArray quoted = line.mid(at + 1, close - at - 1);
    // xdg-user-dirs writes the value for the shell, inside double quotes: a
    // backslash keeps the character after it.
    QByteArray value;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        value += quoted[i];
    }
    if (value.startsWith("$HOME")) {
        const QByteArray rest = value.mid(5);
        if (!rest.isEmpty() && !rest.startsWith('/'))
            return {};
        value = homeBytes + rest;
    } else if (!value.startsWith('/')) {
        return {};
    }
    while (value.size() > 1 && value.endsWith('/'))
        value.chop(1);
    return value;
}

} // namespace

QString userFolder(UserFolder folder)
{
    const auto [key, english] = userFolderNames(folder);
    const QString homeFolder = home();
    const QString fallback = homeFolder + u'/' + english;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(u'/'))
        config = homeFolder + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    // The file holds a dozen short lines; anything far larger is not this file.
    constexpr qint64 limit = 64 * 1024;
    if (file.size() > limit || !file.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray homeBytes = QFile::encodeName(homeFolder);
    QByteArray found;
    for (const QByteArray& line : file.read(limit).split('\n')) {
        if (const QByteArray value = userDirValue(line, key, homeBytes); !value.isEmpty())
            found = value;
    }
    // A folder switched off points at the home folder; a name that does not come
    // back to the same bytes would make every later step act on another path.
    const QString path = QFile::decodeName(found);
    if (found.isEmpty() || found == homeBytes || found == "/" || QFile::encodeName(path) != found)
        return fallback;
    return path;
}

QString inUserFolder(UserFolder folder, const QString& relative)
{
    return userFolder(folder) + u'/' + relative;
}

} // namespace Roots
