#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// File-system and process helpers shared by every subsystem. Paths are absolute
// texts without a trailing slash. Nothing here throws: a failure becomes a neutral
// result (0, false, absent, or the input itself). Every member may be called from
// any thread; the walks and the tool runs block the caller, so callers run them in
// background tasks.
namespace FS {

// The current user's home folder.
QString home();

// Bytes allocated on disk: 0 for a symbolic link (never followed); for a folder the
// sum over its whole tree of every item that is neither a folder nor a link, hidden
// items and package contents included, unreadable folders and kernel pseudo file
// systems (/proc, /sys, …) skipped.
qint64 size(const QString& path);

// Something exists at the path; a symbolic link counts even when its target is gone.
bool exists(const QString& path);
// A directory that is neither a package nor a symbolic link.
bool isPlainDir(const QString& path);
// The path with a leading home folder shown as "~".
QString tilde(const QString& path);

std::optional<QDateTime> modDate(const QString& path);
std::optional<QDateTime> creationDate(const QString& path);

// The application can read the system's privacy-protected locations. This system
// has no such gate, so the answer is yes unless one of those locations that the
// scanners read exists and is closed to this process (see protectedLocations()).
bool hasFullDiskAccess();
// The privacy-protected locations the scanners read.
QStringList protectedLocations();
// Whether this process may list a folder: only a refusal counts, so a missing
// folder or a link to nothing says yes.
bool listable(const QString& path);
// Replaces that test. Tests, which may run as root, replace it
// to play a process the system keeps out; an empty function restores the real test.
void setListableTest(std::function<bool(const QString& path)> test);

// What uninstalling an application must remove: the bundle, or the ".localized"
// folder that holds nothing but it.
QString uninstallTarget(const QString& appPath);

// A failed file operation: the file-system error code (513 no write permission,
// 257 no read permission, 4 no such file, …), the underlying POSIX error and the
// system's description.
struct Error {
    int code = 0;
    int posixCode = 0;
    QString description;
    static Error fromErrno(int err);
};
// One line for the user: "<~ path>：<reason>".
QString describe(const Error& error, const QString& path);

// Runs a tool by absolute path, without a shell; returns its standard output
// (invalid UTF-8 replaced), or the empty text when it cannot be started. The exit
// status and standard error are discarded. With a time limit (milliseconds) a tool
// that runs longer is ended and its output counts as empty.
QString run(const QString& path, const QStringList& args = {}, int timeLimitMs = 0);

// Runs one shell command as root after the password prompt. Absent on success,
// else a message for the user. On success *output (when given) receives what the
// command printed.
std::optional<QString> runAsAdmin(const QString& command, QString* output = nullptr);

// Has Finder move the items to the Trash in one batch, asking for an administrator
// when an item needs one. Absent on success, else a message for the user.
std::optional<QString> finderTrash(const QStringList& paths);

// Starts this program again one second from now and quits this instance.
void relaunch();

// The script sources the two helpers above run.
QString adminScriptSource(const QString& command);
QString finderTrashSource(const QStringList& paths);

} // namespace FS
