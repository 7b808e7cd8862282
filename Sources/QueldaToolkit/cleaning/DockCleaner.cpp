#include "DockCleaner.h"

#include "DesktopEntries.h"
#include "DockFavourites.h"
#include "PathBytes.h"
#include "PreferenceDomain.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <functional>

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
    return QDir::cleanPath(PathBytes::fromFileUrl(url));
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
    return stat(PathBytes::encode(path).constData(), &st) == 0;
}

// A favourite's desktop entry id: its name without ".desktop".
QString entryId(const QString& favourite)
{
    return favourite.endsWith(QLatin1String(".desktop")) ? favourite.chopped(8) : favourite;
}

// The programs an entry starts: its TryExec and the program of its Exec line.
QStringList programsOf(const DesktopEntries::Group& group)
{
    QStringList programs;
    if (group.contains("TryExec"))
        programs.append(group.value("TryExec"));
    if (const QString program = DesktopEntries::execProgram(group.value("Exec")); !program.isEmpty())
        programs.append(program);
    return programs;
}

bool startable(const DesktopEntries::Group& group)
{
    if (group.value("Type") != u"Application" || group.value("Hidden") == u"true")
        return false;
    for (const QString& program : programsOf(group)) {
        if (!DesktopEntries::programFound(program))
            return false;
    }
    return true;
}

bool inside(const QString& path, const QSet<QString>& targets)
{
    for (const QString& t : targets) {
        if (path == t || path.startsWith(t + u'/'))
            return true;
    }
    return false;
}

// The user's own entry for a program that lay inside one of the removed folders (the
// stub of a bundle, which the launcher and the application database write) starts
// nothing any more: it goes with the favourite. Entries of the system, and entries
// of the user's for programs elsewhere, stay.
void removeOwnEntry(const QString& file, const DesktopEntries::Group& group, const QSet<QString>& removed)
{
    const QString own = DesktopEntries::folders().value(0);
    if (own.isEmpty() || !file.startsWith(own + u'/'))
        return;
    for (const QString& program : programsOf(group)) {
        if (program.startsWith(u'/') && inside(QDir::cleanPath(program), removed)) {
            QFile::remove(file);
            return;
        }
    }
}

// The bundles the programs of a broken entry lay in, when they are gone.
QSet<QString> goneBundles(const DesktopEntries::Group& group)
{
    QSet<QString> bundles;
    for (const QString& program : programsOf(group)) {
        const QString clean = QDir::cleanPath(program);
        const qsizetype end = clean.indexOf(QLatin1String(".app/"));
        if (clean.startsWith(u'/') && end > 0) {
            const QString bundle = clean.left(end + 4);
            if (!existsFollowingLinks(onDisk(bundle)))
                bundles.insert(bundle);
        }
    }
    return bundles;
}

// Takes the favourites `drop` picks out of the desktop's dock; returns how many went.
int dropFavourites(const std::function<bool(const QString& favourite)>& drop)
{
    const QStringList favourites = DockFavourites::get();
    QStringList kept;
    for (const QString& f : favourites) {
        if (!drop(f))
            kept.append(f);
    }
    const int dropped = int(favourites.size() - kept.size());
    if (dropped == 0 || !DockFavourites::set(kept))
        return 0;
    return dropped;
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

QString favouritesSection()
{
    return QStringLiteral("favorite-apps");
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
            found.append(Tile{section, name, path, {}});
        }
    }
    for (const QString& favourite : DockFavourites::get()) {
        const QString file = DesktopEntries::fileOf(entryId(favourite));
        const std::optional<DesktopEntries::Group> group =
            file.isEmpty() ? std::nullopt : DesktopEntries::readGroup(file);
        if (group && startable(*group))
            continue;
        const QString name = group ? DesktopEntries::localizedName(*group) : QString();
        found.append(Tile{favouritesSection(), name.isEmpty() ? entryId(favourite) : name, file, favourite});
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
    count += dropFavourites([&targets](const QString& favourite) {
        const QString file = DesktopEntries::fileOf(entryId(favourite));
        const std::optional<DesktopEntries::Group> group =
            file.isEmpty() ? std::nullopt : DesktopEntries::readGroup(file);
        if (!group)
            return false;
        for (const QString& program : programsOf(*group)) {
            if (program.startsWith(u'/') && inside(QDir::cleanPath(program), targets)) {
                removeOwnEntry(file, *group, targets);
                return true;
            }
        }
        return false;
    });
    if (count == 0)
        return 0;
    // The Dock reads its lists again when it restarts. Through the tools table this
    // only records the request; it never signals a process of this system.
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")});
    return count;
}

int removeFavourites(const QSet<QString>& entries)
{
    if (entries.isEmpty())
        return 0;
    QMutexLocker lock(&editMutex());
    return dropFavourites([&entries](const QString& favourite) {
        if (!entries.contains(favourite))
            return false;
        // A launcher stub whose bundle is gone leaves its entry behind as well.
        const QString file = DesktopEntries::fileOf(entryId(favourite));
        if (const auto group = file.isEmpty() ? std::nullopt : DesktopEntries::readGroup(file))
            removeOwnEntry(file, *group, goneBundles(*group));
        return true;
    });
}

int removeTiles(const QList<Tile>& tiles)
{
    QSet<QString> paths;
    QSet<QString> favourites;
    for (const Tile& t : tiles) {
        if (t.favourite.isEmpty())
            paths.insert(t.url);
        else
            favourites.insert(t.favourite);
    }
    return remove(paths) + removeFavourites(favourites);
}

} // namespace DockCleaner
