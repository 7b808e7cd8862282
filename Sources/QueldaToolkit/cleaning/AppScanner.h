#pragma once

#include "CleanItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The uninstaller's scanner: the applications installed for the user, each with
// its leftovers elsewhere on the disk.
namespace AppScanner {

// This application's own bundle identifier, lower case.
const QString& ownBundleID();

// Folder names of "/Library" that belong to the system and are never taken for an
// application's folder.
const QSet<QString>& systemLibraryNames();

// The application bundles in "/Applications" and "~/Applications", including those
// one plain folder level down; hidden entries skipped; in the order found.
QStringList installedApps();

// The bundle identifiers, in lower case, of those of the bundles whose Info.plist
// names one; unreadable or malformed files are skipped.
QSet<QString> bundleIdentifiers(const QSet<QString>& bundles);

// One snapshot: the lower-cased identifiers of the running applications.
QSet<QString> runningIdentifiers();

// When the application was last used; absent when unknown.
std::optional<QDateTime> lastUsed(const QString& bundle);

// True when removing the bundle needs an administrator (the bundle or its folder
// is not writable by this process).
bool needsAdmin(const QString& bundle);

// True for a bundle identifier of the usual shape: at least three non-empty parts
// separated by ".", with no "/" or NUL. Only such keys are matched against the
// Library folders, so a crafted or empty identifier cannot match unrelated entries.
bool isIdentifierShaped(const QString& key);

// Names the desktop and many programs share in the home's data folders and among
// its dot-folders (lower case, without the leading "."): never taken for one
// application's leftovers.
const QSet<QString>& sharedDataNames();

// The folders where Linux programs keep the user's data: $XDG_CONFIG_HOME,
// $XDG_CACHE_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME (their defaults under the
// home folder when unset or relative), in this order.
QStringList dataFolders();

// Flatpak's folder of each application's data: ~/.var/app.
QString flatpakDataFolder();

// What an application keeps where Linux programs keep their files: the entries of
// the data folders named by a key (exactly, or followed by "."), or, ignoring
// case, by a name or the executable; its Flatpak data folder ~/.var/app/<key>;
// and the dot-folders of the home named "." + a name or the executable (ignoring
// case). Hidden entries of the data folders and the shared names are never taken.
QStringList homeLeftovers(const QStringList& keys, const QStringList& names, const std::optional<QString>& executable);

// The files and folders the application left elsewhere, without duplicates, in the
// order found: the Library folders' as on the designed system, then the home's
// data folders' (homeLeftovers).
QStringList leftovers(const QString& bundleID, const QStringList& names, const std::optional<QString>& executable,
                      const QStringList& helpers);

// One candidate per application, largest first.
QList<CleanItem> scan(const std::function<void(const QString&)>& report);

} // namespace AppScanner
