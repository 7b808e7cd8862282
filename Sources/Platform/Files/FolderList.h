#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One-level folder listings and the joining of untrusted names onto folders.
// Listings keep the file system's own order; a folder that cannot be listed reads
// as empty, which is what every scanner wants.
namespace FolderList {

// The entry names of a folder; hidden entries (a leading ".") only when asked for.
QStringList names(const QString& folder, bool includeHidden = true);

// True when the folder can be opened for listing.
bool listable(const QString& folder);

// A name that can be placed under a folder without leaving it: not empty, not "."
// or "..", and free of "/" and NUL.
bool isSafeName(const QString& name);

// folder + "/" + name when the name is safe, otherwise absent. Names read from
// files another program wrote (property lists, tool output) always go through here.
std::optional<QString> child(const QString& folder, const QString& name);

// The text after the last "." of a path's last component ("app" for "X.app").
QString extension(const QString& path);
// The last path component.
QString fileName(const QString& path);
// The last path component without its extension.
QString baseName(const QString& path);
// The parent folder of a path.
QString parent(const QString& path);

} // namespace FolderList
