#pragma once

#include "Admin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Moving items the user may not move into the user's Trash with one administrator
// prompt, as Finder does (the Finder delete of the AppleScript stand-in hands them
// here; install() sets that up). Root writes nothing a program of the user could
// redirect, and acts only on the very items the application chose:
//  - as the user, before the prompt: the Trash and its folders are created, a name is
//    taken and the item's info file is written (Trash::reserve); the identities
//    (device and inode) of the item, of its folder and of the Trash's files/ folder
//    are noted;
//  - as root: an administrator script (AdminScript) that starts no program of ours
//    renames each item into files/<name>, from a folder it entered and found to be
//    the one noted, into the files/ folder it holds open and found to be the one
//    noted (and the user's), provided the entry it moves is still the item noted.
//    It never replaces what stands at the target and never copies: the item keeps
//    its owner.
// An item that did not arrive gives its name back.
namespace AdminTrash {

// Makes the Finder delete of the AppleScript stand-in use move().
void install();

// Moves paths to the Trash. ok when every item arrived; otherwise cancelled or a
// message naming the first item that did not.
Admin::Result move(const QStringList& paths);

// One item for root: its folder and name, where it goes (files/ without links, and
// the name taken there), and the identities noted as "device:inode" (files/ also
// with its owner, ":uid"), as `stat -c %d:%i` prints them.
struct Request {
    QString folder;
    QString name;
    QString files;
    QString target;
    QString folderIdentity;
    QString itemIdentity;
    QString filesIdentity;
};

// The administrator script that moves each request's item. A program of the user
// controls every path and name in it (the folders on the way to the item, the item,
// the whole Trash): they travel as data, and each is trusted only as far as its
// identity is the one noted.
QString script(const QList<Request>& requests);

} // namespace AdminTrash
