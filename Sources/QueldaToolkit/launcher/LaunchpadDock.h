#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The launcher's place in the Dock: a desktop entry of its own
// (com.quelda.toolkit.launchpad.desktop, never the application's entry) that
// starts this program with "--launchpad", which toggles a running copy's launcher
// or starts the program with the launcher open; and its place among the dock's
// applications: on GNOME the first of GNOME Shell's favourites (org.gnome.shell
// favorite-apps), which its dash and the docks over it show. No other desktop has
// a dock this program can add to.
namespace LaunchpadDock {

// The entry's name: "启动台" in the interface language.
QString title();
// The entry, its id, where it is written and the icon it names.
QString entryId();
QString entryPath();
QString iconPath();
QByteArray entry(const QString& program);
// The entry's icon, 512 px: nine coloured squares on a dark rounded tile.
QImage icon();

// The written entry, when there is one.
std::optional<QString> existing();

// Writes the entry and its icon afresh (and takes away the application bundle
// earlier versions wrote under ~/Applications); returns the entry's path, and on
// failure the message to show.
struct Installed {
    QString path;
    QString error; // empty on success
};
Installed install();

// The Dock shows the written entry.
bool inDock();
// Why the entry cannot be put in a dock on this desktop; empty where it can.
QString dockUnavailable();

// Writes the entry, and when the Dock does not show it puts it first and asks the
// Dock to restart (which GNOME needs not: it shows favourites as they change).
// Returns the message to show, empty on success.
QString addToDock();

} // namespace LaunchpadDock
