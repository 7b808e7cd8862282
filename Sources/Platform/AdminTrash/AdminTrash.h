#pragma once

#include "Admin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Moving items the user may not move into the user's Trash with one administrator
// prompt, as Finder does. Root writes nothing a program of the user could redirect:
//  - as the user, before the prompt: the Trash and its folders are created, a name is
//    taken and the item's info file is written (Trash::reserve);
//  - as root: this program, started in its helper mode by the administrator script,
//    renames each item into files/<name>. It reaches the item's folder and files/ from
//    "/" one component at a time without following any link (so a folder swapped for a
//    link during the prompt is refused), checks that files/ belongs to the user, and
//    never replaces what stands at the target. Items keep their owner.
// An item that did not arrive gives its name back.
namespace AdminTrash {

// The argument that starts this program in its helper mode; main() hands it to helperMain().
inline constexpr char helperArgument[] = "--move-to-trash-as-admin";

// Moves paths to the Trash. ok when every item arrived; otherwise cancelled or a
// message naming the first item that did not.
Admin::Result move(const QStringList& paths);

// One item for the helper: its folder and name, and where it goes (files/ without
// links, and the name taken there).
struct Request {
    QString folder;
    QString name;
    QString files;
    QString target;
};

// The administrator script that starts program in its helper mode for user's requests.
QString script(const QString& program, uid_t user, const QList<Request>& requests);

// The helper mode, run as root: reads the requests the script passes on standard
// input and moves each item. Exit status 0 when every item moved, 1 when one did
// not (each named on standard error), 2 for a malformed request (nothing moved).
int helperMain();

} // namespace AdminTrash
