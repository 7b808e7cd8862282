#pragma once

#include <QString>
#include <QStringList>

// Which application opens a type of file by default, kept the freedesktop way: the
// "[Default Applications]" groups of the mimeapps.list files, looked up in their
// order (user configuration, system configuration, user data, system data, each
// with the current desktop's own list first), and desktop entries that name the
// types an application opens. Only the user's own files are ever written. Safe to
// call from any thread.
namespace DefaultApps {

// $XDG_CONFIG_HOME/mimeapps.list: the list this program writes.
QString userList();
// $XDG_DATA_HOME/applications: where this program's desktop entry goes.
QString userApplications();

// The desktop-entry id ("org.example.App.desktop") of the default application for
// a media type: the first installed one in the first list that names one; empty
// when no list does.
QString defaultFor(const QString& mediaType);

// The files are replaced whole or not at all (AtomicFile). A writer that fails
// returns false and leaves the file as it was; *error (when given) then receives
// the errno (EIO for a list that cannot be read, EINVAL for a refused value).

// Puts desktopId first in the user's defaults of each type, keeping the ids that
// were there after it. False when the user's list cannot be read or written.
bool setDefault(const QStringList& mediaTypes, const QString& desktopId, int* error = nullptr);
// Takes desktopId out of the user's defaults of each type (a type left with none
// is dropped), so the choice below it applies again.
bool removeDefault(const QStringList& mediaTypes, const QString& desktopId, int* error = nullptr);

// Writes the user's desktop entry for a program that opens files of these types
// ("Exec=<program> %F"): a handler, kept out of the desktop's menus. False when
// it cannot be written.
bool installEntry(const QString& desktopId, const QString& name, const QString& program, const QStringList& mediaTypes,
                  int* error = nullptr);
// Deletes a desktop entry that installEntry wrote in the user's folder.
bool removeEntry(const QString& desktopId);

// The Exec value that starts `program` with the opened files.
QString execLine(const QString& program);

} // namespace DefaultApps
