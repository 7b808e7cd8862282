#include "DockCleaner.h"

#include "PreferenceDomain.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QMutex>

#include <sys/stat.h>

namespace DockCleaner {

namespace {

// Every read-modify-write of the Dock's lists runs under this lock, so two edits
// (the move to the Trash and the banner) never write back a list the other has
// just changed.
QMutex& editMutex()
{
    static QMutex mutex;
    return mutex;
}

PreferenceDomain& dockDomain()
{
    return PreferenceDomain::named(domain());
}

// A section's tiles; absent when the value is missing or not a list of
// dictionaries, in which case the section is never written.
std::optional<QVariantList> sectionTiles(const QString& section)
{
    const std::optional<QVariant> value = dockDomain().object(section);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList tiles = value->toList();
    for (const QVariant& tile : tiles) {
        if (tile.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    }
    return tiles;
}

// The path of a file URL with "." and ".." removed and no trailing slash.
QString standardPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

// Where a path the Dock names lies on this machine: system locations live under
// the system root, paths in the home folder (or already in the root) as they are.
QString onDisk(const QString& path)
{
    const QString root = Roots::systemRoot();
    if (root.isEmpty() || path.startsWith(Roots::home() + u'/') || path.startsWith(root + u'/'))
        return path;
    return Roots::system(path);
}

bool existsFollowingLinks(const QString& path)
{
    struct stat st {};
    return stat(path.toLocal8Bit().constData(), &st) == 0;
}

} // namespace

QString domain()
{
    return QStringLiteral("com.apple.dock");
}

const QStringList& sections()
{
    static const QStringList list{QStringLiteral("persistent-apps"), QStringLiteral("persistent-others"),
                                  QStringLiteral("recent-apps")};
    return list;
}

std::optional<QUrl> url(const QVariantMap& tile)
{
    const QVariant tileData = tile.value(QStringLiteral("tile-data"));
    if (tileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant fileData = tileData.toMap().value(QStringLiteral("file-data"));
    if (fileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap file = fileData.toMap();
    const QVariant text = file.value(QStringLiteral("_CFURLString"));
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    const QVariant type = file.value(QStringLiteral("_CFURLStringType"));
    const bool isInteger = type.typeId() == QMetaType::LongLong || type.typeId() == QMetaType::Int;
    if (isInteger && type.toLongLong() == 15) {
        const QUrl parsed(text.toString(), QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme().isEmpty())
            return std::nullopt;
        return parsed;
    }
    return QUrl::fromLocalFile(text.toString());
}

QList<Tile> broken()
{
    QList<Tile> found;
    for (const QString& section : sections()) {
        const std::optional<QVariantList> tiles = sectionTiles(section);
        if (!tiles)
            continue;
        for (const QVariant& value : *tiles) {
            const QVariantMap tile = value.toMap();
            const std::optional<QUrl> address = url(tile);
            if (!address || !address->isLocalFile())
                continue;
            const QString path = standardPath(*address);
            if (existsFollowingLinks(onDisk(path)))
                continue;
            const QVariant label = tile.value(QStringLiteral("tile-data")).toMap().value(QStringLiteral("file-label"));
            QString name;
            if (label.typeId() == QMetaType::QString) {
                name = label.toString();
            } else {
                name = path.mid(path.lastIndexOf(u'/') + 1);
                const qsizetype dot = name.lastIndexOf(u'.');
                if (dot > 0)
                    name.truncate(dot);
            }
            found.append(Tile{section, name, path});
        }
    }
    return found;
}

int remove(const QSet<QString>& paths)
{
    QSet<QString> targets;
    for (const QString& p : paths) {
        if (!p.isEmpty())
            targets.insert(QDir::cleanPath(p));
    }
    if (targets.isEmpty())
        return 0;

    QMutexLocker lock(&editMutex());
    int count = 0;
    for (const QString& section : sections()) {
        const std::optional<QVariantList> tiles = sectionTiles(section);
        if (!tiles)
            continue;
        QVariantList kept;
        for (const QVariant& value : *tiles) {
            const std::optional<QUrl> address = url(value.toMap());
            // Only file tiles name a path; a web tile is never taken out.
            if (address && address->isLocalFile()) {
                const QString path = standardPath(*address);
                if (targets.contains(path) || targets.contains(onDisk(path)))
                    continue;
            }
            kept.append(value);
        }
        const int dropped = int(tiles->size() - kept.size());
        if (dropped > 0) {
            count += dropped;
            dockDomain().set(section, kept);
        }
    }
    if (count == 0)
        return 0;
    // The Dock reads its lists again when it restarts. Through the tools table this
    // only records the request; it never signals a process of this system.
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")});
    return count;
}

} // namespace DockCleaner
