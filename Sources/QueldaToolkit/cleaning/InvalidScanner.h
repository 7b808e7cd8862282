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

// Lower-cased bundle identifiers of the installed applications.
QSet<QString> installedBundleIDs();
// The lower-cased identifier an entry is named after, or absent.
std::optional<QString> bundleID(const QString& name);
bool isInstalled(const QString& id, const QSet<QString>& installed);
// Empty folders below the roots (never a root itself), in walk order.
QStringList emptyFolders(const QStringList& roots, const std::function<void(const QString&)>& report);
// Application folders in "/Applications" that no longer hold an application.
QList<CleanItem> appShells();

} // namespace InvalidScanner
