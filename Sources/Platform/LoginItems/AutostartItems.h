#pragma once

#include <QList>
#include <QString>

// The login items of System Events on this desktop: the XDG autostart entries the
// session starts for this user. The user's own folder (LoginItem::autostartFolder)
// holds entries that replace the system's entries of the same file name in
// "/etc/xdg/autostart"; an entry with Hidden=true, one switched off with
// X-GNOME-Autostart-enabled=false, one meant for other desktops (OnlyShowIn,
// NotShowIn) and one whose TryExec program is not installed are not started and
// not listed.
namespace AutostartItems {

struct Item {
    QString name; // Name of the entry
    QString path; // the program its Exec line starts
    QString file; // the entry file that is in effect
    bool operator==(const Item&) const = default;
};

// The system's folder of autostart entries on this machine.
QString systemFolder();

// The entries in effect, in file-name order.
QList<Item> read();

// Removes the item whose entry file in effect is `file` (an Item's file): the
// user's entry goes to the Trash, and when the system has an entry of that file
// name (which the user's entry replaced, and which would come back), a user's
// entry with Hidden=true is written in its place. Returns 0, or the errno of the
// step that failed (ENOENT when no item has that file).
int removeFile(const QString& file);

// Removes the first listed item whose name is exactly `name`, as removeFile does.
// False when no item has the name or the change cannot be made. Two items may
// share a name: whoever knows which one is meant removes it by its file.
bool remove(const QString& name);

} // namespace AutostartItems
