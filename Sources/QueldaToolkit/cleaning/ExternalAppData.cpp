/*
 * Ties a small fixed table of applications to the folders they fill under the user's Movies
 * folder. The same table serves opposite needs: orphans() lists the folders whose application is
 * gone, forApp() gathers the data that goes with one application, and shouldSkip() keeps folder
 * walks out of them. Paths are joined afresh from the Movies folder on each call, so only the
 * table itself is held. The disk is asked about existence in orphans() and forApp(), not in the
 * skip and location tests.
 */
#include "ExternalAppData.h"

#include "AppScanner.h"
#include "FS.h"
#include "FolderList.h"
#include "InvalidScanner.h"
#include "Roots.h"

#include <QDir>

namespace ExternalAppData {

const QList<Entry>& known()
{
    static const QList<Entry> table = {
        {{QStringLiteral("com.lemon.lvpro")},
         {QStringLiteral("剪映专业版"), QStringLiteral("剪映"), QStringLiteral("JianyingPro"),
          QStringLiteral("VideoFusion-macOS")},
         {QStringLiteral("JianyingPro")}},
        {{QStringLiteral("com.lemon.lvoverseas")}, {QStringLiteral("CapCut")}, {QStringLiteral("CapCut")}},
    };
    return table;
}

QStringList userFolders()
{
    using Roots::UserFolder;
    return {Roots::userFolder(UserFolder::movies), Roots::userFolder(UserFolder::documents),
            Roots::userFolder(UserFolder::music), Roots::userFolder(UserFolder::pictures)};
}

const QSet<QString>& skipNames()
{
    static const QSet<QString> names = {QStringLiteral("Cache"), QStringLiteral("Caches"), QStringLiteral("cache"),
                                        QStringLiteral("DerivedData"), QStringLiteral("node_modules")};
    return names;
}

QStringList knownDirs()
{
    const QString movies = Roots::userFolder(Roots::UserFolder::movies);
    QStringList dirs;
    for (const Entry& e : known())
        for (const QString& p : e.paths)
            dirs.append(movies + u'/' + p);
    return dirs;
}

bool shouldSkip(const QString& folder)
{
    return shouldSkip(folder, knownDirs());
}

bool shouldSkip(const QString& folder, const QStringList& dirs)
{
    // The name test comes first because it needs no path comparison. It looks at the last
    // component only, so a walk has to ask at every folder it enters; a path below "node_modules"
    // is not caught by this test.
    const QString name = FolderList::fileName(folder);
    if (skipNames().contains(name) || InvalidScanner::skipDirNames().contains(name))
        return true;
    const QString path = QDir::cleanPath(folder);
    for (const QString& dir : dirs) {
        // The slash keeps siblings apart: with "Movies/CapCut" known, "Movies/CapCut/Drafts" is
        // skipped but "Movies/CapCut2" is not. Reading at dir.size() stays in range because a path
        // that starts with dir and differs from it is longer.
        if (path == dir || (path.startsWith(dir) && path.at(dir.size()) == u'/'))
            return true;
    }
    return false;
}

bool isInUserFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : userFolders()) {
        if (clean.startsWith(folder + u'/'))
            return true;
    }
    return false;
}

QList<QPair<Entry, QString>> orphans(const QSet<QString>& installedIDs)
{
    // Bundle file names back up the identifiers: an entry counts as installed when either one
    // matches, so an application whose identifier is absent from installedIDs still protects its
    // data.
    QSet<QString> installedNames;
    for (const QString& app : AppScanner::installedApps())
        installedNames.insert(FolderList::baseName(app));
    const QString movies = Roots::userFolder(Roots::UserFolder::movies);
    QList<QPair<Entry, QString>> result;
    for (const Entry& e : known()) {
        bool installed = false;
        for (const QString& id : e.ids)
            installed = installed || installedIDs.contains(id);
        for (const QString& name : e.appNames)
            installed = installed || installedNames.contains(name);
        if (installed)
            continue;
        for (const QString& p : e.paths) {
            const QString dir = movies + u'/' + p;
            if (FS::exists(dir))
                result.append({e, dir});
        }
    }
    return result;
}

QStringList forApp(const QString& bundleID, const QStringList& names)
{
    const QString id = bundleID.toLower();
    const QString movies = Roots::userFolder(Roots::UserFolder::movies);
    QStringList candidates;
    for (const Entry& e : known()) {
        if (!e.ids.contains(id))
            continue;
        for (const QString& p : e.paths)
            candidates.append(movies + u'/' + p);
    }
    // An application named like one of the folders ("Music") would claim a folder
    // that holds the user's own files.
    const QStringList folders = userFolders();
    // The English names are listed beside the actual ones, since the desktop may name these
    // folders in another language.
    QSet<QString> folderNames = {QStringLiteral("Movies"), QStringLiteral("Documents"), QStringLiteral("Music"),
                                 QStringLiteral("Pictures")};
    for (const QString& folder : folders)
        folderNames.insert(FolderList::fileName(folder));
    for (const QString& folder : folders) {
        for (const QString& name : names) {
            // Names of one or two characters are too likely to match an unrelated folder.
            if (name.size() <= 2 || folderNames.contains(name))
                continue;
            if (const auto path = FolderList::child(folder, name))
                candidates.append(*path);
        }
    }
    QStringList result;
    for (const QString& c : candidates)
        if (FS::exists(c))
            result.append(c);
    return result;
}

} // namespace ExternalAppData
