#pragma once

#include <QString>

// The desktop's application entries (the XDG ".desktop" files of
// $XDG_DATA_HOME/applications and of each $XDG_DATA_DIRS folder), read to give a
// running application its icon. An entry is the application's when its
// StartupWMClass or its file name (without ".desktop") equals the application's
// window class, ignoring case, or when the program its Exec line starts has the
// executable's file name. Folders earlier in the search order win, as on the
// desktop. The entries are read once and again only when a folder changes; at
// most 64 KB of an entry is read. Safe to call from any thread.
namespace DesktopEntries {

// The Icon of the application's entry (a theme icon name or an absolute file
// path), or the empty text when no entry matches or it names no icon.
QString iconFor(const QString& windowClass, const QString& executable);

} // namespace DesktopEntries
