#pragma once

#include <QDateTime>
#include <QString>

// The freedesktop.org Trash: moving an item writes "<name>.trashinfo" beside it in
// the Trash and picks a name that is free in both folders. Safe to call from any
// thread and from several at once.
namespace Trash {

// The user's home Trash ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash).
QString homeTrash();

// Moves path to the Trash of its volume. Returns 0 on success, else the errno of
// the step that failed (EACCES / EPERM when the item or its folder is not ours to move).
// On success *trashedPath (when given) receives the item's new location.
int moveToTrash(const QString& path, QString* trashedPath = nullptr);

// The "[Trash Info]" text written beside a trashed item: its original path and the deletion time.
QByteArray infoText(const QString& originalPath, const QDateTime& when);

} // namespace Trash
