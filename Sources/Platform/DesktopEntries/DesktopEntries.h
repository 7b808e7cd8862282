#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The desktop's application entries: the XDG ".desktop" files of
// $XDG_DATA_HOME/applications, Flatpak's exported folders and each $XDG_DATA_DIRS
// folder, with their subfolders at any depth, whose ids join the folder names with
// "-": kde/kate.desktop is "kde-kate", wine/Programs/App/x.desktop
// "wine-Programs-App-x"; a folder reached twice through links is read once.
// Folders earlier in the search order win, as on the desktop. Entries are outside data: a file larger than the size
// limit is not read, and a file that does not parse names nothing. One index serves every lookup; it is built on first
// use, and when a folder's change time moved on, that folder alone is listed again and only its new or changed files
// are read. Safe to call from any thread.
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
    // The .desktop file of the shown application entry that matches as for iconFor,
    // whether or not it names an icon; empty when none does.
    QString fileFor(const QString& windowClass, const QString& executable) const;

private:
    friend Icons icons();
    std::shared_ptr<const Index> m_index;
};
Icons icons();

// An application the desktop's menu lists.
struct Application {
    QString file;           // its .desktop file: the application's identity
    QString id;             // as in Entry
    QString name;           // as in Entry
    QString icon;           // a theme icon name or an absolute file path; may be empty
    QStringList categories; // its Categories, in the entry's order
};

// The applications of the menu, in search order: entries of Type=Application with
// a Name that are neither NoDisplay nor Hidden, meant for this session
// (forThisDesktop), and that can start here (an entry run in a terminal only when
// there is a terminal). The first file of an id stands for it, shown or not.
QList<Application> applications();

// The id of every entry in the folders searched, shown or not, in search order
// and without repeats.
QStringList ids();

// The file that stands for an id (as in Entry), the first of that id in search
// order, whether or not it is shown; empty when no file has that id.
QString fileOf(const QString& id);

// The folders searched, in order; a user's folder first.
QStringList folders();
// The data folders those lie in ("…/share"), in the same order: where icon themes
// and loose pixmaps are searched.
QStringList dataFolders();

// The keys of one file's [Desktop Entry] group with their values unescaped (\s, \n,
// \t, \r, \\); absent when the file is not a regular file of a readable size.
using Group = QHash<QByteArray, QString>;
std::optional<Group> readGroup(const QString& path);
QString unescapeValue(const QString& value);
// A string value as a file holds it: the escapes unescapeValue reads back.
QString escapeValue(const QString& value);

// An entry's Name in the interface language, else its Name.
QString localizedName(const Group& group);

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

// Whether a program an entry names is installed: an absolute path (under the
// system root, unless it lies in the home folder) to an executable regular file,
// else a program of that name in one of the $PATH folders.
bool programFound(const QString& program);

// Whether the program TryExec names is installed, as programFound. An entry
// without TryExec counts as installed.
bool tryExecFound(const Group& group);

// Both of the above for the session this process runs in.
bool forThisDesktop(const Group& group);

// The words of an Exec value as the Exec rules quote them: separated by blanks
// outside double quotes, and inside them a backslash keeps the character after it.
// Absent when a quote is left open.
std::optional<QStringList> execWords(const QString& exec);

// One argument of an Exec line, quoted by the entry rules (and escaped once more
// for the entry's string value, as a file holds it).
QString execQuote(const QString& argument);

// The program an Exec value starts: its first word that is neither "env" nor a
// variable assignment, with the quoting of the Exec rules removed.
QString execProgram(const QString& exec);

// Where the program an Exec value starts lies: an absolute path as it stands (a
// system path under the system root, one in the home folder as it is), a bare name
// looked up in the $PATH folders; empty when it is not there as an executable file.
QString programPath(const QString& exec);

// The argument vector that starts the entry of `file` with no files to open: its
// Exec words with the field codes expanded (%f %F %u %U left out with the word
// they stand in, or with nothing in their place inside quotes, %i the "--icon" option when the entry has an Icon, %c
// its name, %k the file, %% a percent sign; the deprecated codes and unknown ones dropped), inside the session's
// terminal when the entry asks for one. Absent when the entry has no usable Exec or needs a terminal there is none of.
std::optional<QStringList> command(const Group& group, const QString& file);

// The terminal emulator's words that run a program inside it (Debian's
// x-terminal-emulator, else a known terminal), or an empty list when none is
// installed.
QStringList terminal();

// Why an entry's application did not start.
struct LaunchFailure {
    enum class Kind {
        notAnApplication, // unreadable, or no Type=Application entry
        noCommand,        // no usable Exec
        noTerminal,       // it runs in a terminal and none is installed
        programMissing,   // its program is not found
        notStarted,       // found, but it could not be started
    };
    Kind kind;
    QString program; // the program it names, where it names one
};

// Starts the application of a desktop entry, detached, with no input and in the
// entry's Path (else the home folder); why not, when it did not start.
std::optional<LaunchFailure> start(const QString& file);
// True when start() started it.
bool launch(const QString& file);

} // namespace DesktopEntries
