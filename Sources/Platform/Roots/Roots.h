#pragma once

#include <QString>

// Where the user's home and the system's fixed locations are on this machine.
// Every absolute system location ("/Applications", "/Library", "/etc/hosts", tool
// paths) goes through system(), so tests can point the whole program at a fixture
// tree with QUELDA_SYSTEM_ROOT and never touch the real system.
namespace Roots {

// The current user's home folder, from $HOME (read at every call, so tests may change it).
QString home();

// The prefix every system location is placed under: $QUELDA_SYSTEM_ROOT without a
// trailing slash, or the empty text on a real system.
QString systemRoot();

// Maps an absolute system path into the system root ("/Applications" →
// "<root>/Applications"). A relative path is returned unchanged.
QString system(const QString& path);

// The inverse of system(): a path inside the system root back to its logical
// location; any other path is returned unchanged.
QString logical(const QString& path);

// A path inside the home folder: home() + "/" + relative.
QString inHome(const QString& relative);

// The user's own folders, which the desktop names in the user's language
// (~/下载 on a Chinese account).
enum class UserFolder { desktop, documents, downloads, pictures, movies, music };

// Where the user's folder of that kind is: its line in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), read as xdg-user-dirs
// and GLib read it ("$HOME/…" or an absolute path, the last line of a kind
// winning), else the English name in the home folder ("Desktop", "Documents",
// "Downloads", "Pictures", "Movies", "Music"). A line that points at the home
// folder itself (xdg-user-dirs' way of switching a folder off), names no
// absolute path, or holds bytes that are no file name here counts as absent.
// Read at every call, so a change of the file or of $HOME is seen at once.
QString userFolder(UserFolder folder);

// A path inside that folder: userFolder(folder) + "/" + relative.
QString inUserFolder(UserFolder folder, const QString& relative);

} // namespace Roots
