#pragma once

#include <QString>

#include <optional>

// Names applications the way the desktop's menus do: from the desktop entries
// (".desktop" files) under the applications folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS. Entries are outside data: each file is read only up to a size
// limit, and a file that does not parse names nothing. Main thread only.
namespace DesktopEntries {

struct Entry {
    QString id;    // the file name without ".desktop", as the desktop names entries
    QString name;  // Name in the interface language, else Name
};

// The entry of the application whose windows carry the class `windowClass` (or the
// instance name `instance`): one that declares it as StartupWMClass, else one whose
// id is that class; case does not matter. The index is built on first use and again
// whenever one of the folders changed.
std::optional<Entry> forWindowClass(const QString& windowClass, const QString& instance);

} // namespace DesktopEntries
