#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// Applications known to keep large data in the user's document folders, and the
// rules folder walks share about which folders they never enter.
namespace ExternalAppData {

struct Entry {
    QStringList ids;      // bundle identifiers, lower case
    QStringList appNames; // bundle file names without ".app"
    QStringList paths;    // data folders, relative to the user's Movies folder
};

const QList<Entry>& known();
// The user's Movies, Documents, Music and Pictures folders, as the desktop names them.
QStringList userFolders();
// Cache and build-output folder names no walk enters (case-sensitive).
const QSet<QString>& skipNames();

// Every data folder of the known table; existence not examined.
QStringList knownDirs();

// True when a folder walk must not enter the folder: its name is a skipped name, or
// it is one of the known data folders or lies below one.
bool shouldSkip(const QString& folder);
// The same with knownDirs() taken once by the caller (walks over many folders).
bool shouldSkip(const QString& folder, const QStringList& knownDirs);

// True when the path lies below one of the four document folders (no file access).
bool isInUserFolder(const QString& path);

// The existing data folders of known applications that are not installed.
QList<QPair<Entry, QString>> orphans(const QSet<QString>& installedIDs);

// The known data folders of an application and the folders named after it in the
// four document folders, those that exist, in that order.
QStringList forApp(const QString& bundleID, const QStringList& names);

} // namespace ExternalAppData
