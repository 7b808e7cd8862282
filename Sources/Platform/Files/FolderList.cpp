#include "FolderList.h"

#include "PathBytes.h"

#include <dirent.h>

namespace FolderList {

QStringList names(const QString& folder, bool includeHidden)
{
    QStringList result;
    DIR* dir = opendir(PathBytes::encode(folder).constData());
    if (!dir)
        return result;
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (!includeHidden && n[0] == '.')
            continue;
        result.append(PathBytes::decode(n));
    }
    closedir(dir);
    return result;
}

bool listable(const QString& folder)
{
    DIR* dir = opendir(PathBytes::encode(folder).constData());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

bool isSafeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

std::optional<QString> child(const QString& folder, const QString& name)
{
    if (!isSafeName(name))
        return std::nullopt;
    return folder + u'/' + name;
}

QString fileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString extension(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString baseName(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name : name.left(dot);
}

QString parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace FolderList
