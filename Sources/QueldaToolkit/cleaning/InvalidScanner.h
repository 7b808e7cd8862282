#pragma once

#include "CleanItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Data that no longer serves anything: what removed applications left in the
// Library folders, data folders of known applications that are gone, application
// folders without an application, and empty folders under the chosen roots.
namespace InvalidScanner {

// Folder names that folder walks never enter (case-sensitive).
const QSet<QString>& skipDirNames();
// Names whose presence makes a folder a project folder, in test order.
const QStringList& projectMarkers();
// True when something (links followed) exists under one of the marker names.
bool isProject(const QString& folder);

// The folders inside ~/Library searched for data of removed applications.
const QStringList& libraryDirs();

QList<CleanItem> scan(const QStringList& roots, const std::function<void(const QString&)>& report);

// Lower-cased identifiers of the installed applications: the bundles', and on this
// system the desktop entries' ids (shown or not), the Flatpak applications' and the
// D-Bus services' names.
QSet<QString> installedBundleIDs();
// The names, in lower case, under which removed programs may have left folders:
// the Debian packages this machine had and has no longer, each also without a
// suffix that only tells its packaging ("-desktop", "-bin", "-stable", …).
QSet<QString> removedProgramNames();
// The names, in lower case, of what is installed now: packages, the programs in
// the $PATH folders, and the menu's applications (ids, names and programs).
QSet<QString> installedProgramNames();
// What removed programs left in the home's data folders (AppScanner::dataFolders),
// in ~/.var/app and among the home's dot-folders: entries named after an
// identifier that nothing installed carries, Flatpak data folders of applications
// no longer installed, and folders named after a removed program (never a shared
// name, never a name something installed answers to).
QList<CleanItem> homeOrphans(const QSet<QString>& installedIDs, const std::function<void(const QString&)>& report);
// The lower-cased identifier an entry is named after, or absent.
std::optional<QString> bundleID(const QString& name);
bool isInstalled(const QString& id, const QSet<QString>& installed);
// Empty folders below the roots (never a root itself), in walk order.
QStringList emptyFolders(const QStringList& roots, const std::function<void(const QString&)>& report);
// Application folders in "/Applications" that no longer hold an application.
QList<CleanItem> appShells();

} // namespace InvalidScanner
