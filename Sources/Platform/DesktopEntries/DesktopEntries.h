#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The desktop's application entries: the XDG ".desktop" files of
// $XDG_DATA_HOME/applications and of each $XDG_DATA_DIRS folder (and their direct
// subfolders, whose ids join the folder name with "-": kde/kate.desktop is
// "kde-kate"). Folders earlier in the search order win, as on the desktop. Entries
// are outside data: a file larger than the size limit is not read, and a file that
// does not parse names nothing. One index serves every lookup; it is built on first
// use and again whenever one of the folders changed. Safe to call from any thread.
namespace DesktopEntries {

struct Entry {
    QString id;   // the file name without ".desktop", as the desktop names entries
    QString name; // Name in the interface language, else Name
};

// The entry that names the application whose windows carry the class
// `windowClass` (or the instance name `instance`): one that declares it as
// StartupWMClass, else one whose id is that class; case does not matter. Every
// entry with a Name counts, and the first of an id that has one wins.
std::optional<Entry> forWindowClass(const QString& windowClass, const QString& instance);

// The Icon (a theme icon name or an absolute file path) of a running application's
// entry, or the empty text when no entry matches or it names no icon. Only shown
// applications count (Type=Application, not Hidden, with an Icon); the first file
// of an id hides every later one, also when it is hidden itself (the user's way of
// deleting an entry of the system). An entry matches when its StartupWMClass or its
// id equals `windowClass`, ignoring case, else when the program its Exec line
// starts has the file name of `executable`.
QString iconFor(const QString& windowClass, const QString& executable);

struct Index;
// The index as it is now, for a run of lookups (every application of a listing):
// the folders are looked at once when it is taken, not at every lookup.
class Icons {
public:
    // As DesktopEntries::iconFor.
    QString iconFor(const QString& windowClass, const QString& executable) const;

private:
    friend Icons icons();
    std::shared_ptr<const Index> m_index;
};
Icons icons();

// The keys of one file's [Desktop Entry] group with their values unescaped (\s, \n,
// \t, \r, \\); absent when the file is not a regular file of a readable size.
using Group = QHash<QByteArray, QString>;
std::optional<Group> readGroup(const QString& path);
QString unescapeValue(const QString& value);

// The items of a list value ("GNOME;KDE;"), empty items left out.
QStringList listValue(const QString& value);

// The desktops of this session, most specific first: $XDG_CURRENT_DESKTOP split at
// its colons ("ubuntu:GNOME").
QStringList currentDesktops();

// Whether an entry is meant for a session of `desktops`, as the desktop decides
// before it shows or starts one: the first of them that OnlyShowIn names shows it
// and the first that NotShowIn names hides it; when neither names any of them, the
// entry shows unless it has an OnlyShowIn list.
bool showsIn(const Group& group, const QStringList& desktops);

// Whether the program TryExec names is installed: an absolute path (under the
// system root) to an executable regular file, else a program of that name in one
// of the $PATH folders. An entry without TryExec counts as installed.
bool tryExecFound(const Group& group);

// Both of the above for the session this process runs in.
bool forThisDesktop(const Group& group);

// The program an Exec value starts: its first word that is neither "env" nor a
// variable assignment, with the quoting of the Exec rules removed.
QString execProgram(const QString& exec);

} // namespace DesktopEntries
