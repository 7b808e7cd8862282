#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

#include <optional>

// The Dock stub: a tiny application in ~/Applications whose script knocks on the
// running launcher or starts the application with "--launchpad", registered as a
// desktop entry of its own (com.quelda.toolkit.launchpad.desktop, never the
// application's entry), and its place in the Dock: on GNOME the first of GNOME
// Shell's favourites (org.gnome.shell favorite-apps), which its dash and the
// docks over it show. No other desktop has a dock this program can add to. The
// stub is only written here, never run.
namespace LaunchpadDock {

// The stub's bundle name without ".app": "启动台" in the interface language.
QString title();
// The stub's Info.plist and script, exactly as written. The script names only
// programs this machine has: pgrep where it is installed, and the application
// itself, which toggles a running launcher with "--toggle-launchpad".
QVariantMap infoPlist();
QByteArray script();
// The stub's desktop entry, its id and where it is written.
QString entryId();
QString entryPath();
QByteArray entry(const QString& stub);
// The stub's icon, 512 px: nine coloured squares on a dark rounded tile.
QImage icon();

// The installed stub, found by its identifier whatever its name.
std::optional<QString> existing();

// Writes the stub afresh and returns its path; on failure the message to show.
struct Installed {
    QString path;
    QString error; // empty on success
};
Installed install();

// The Dock shows the installed stub.
bool inDock();
// Why the stub cannot be put in a dock on this desktop; empty where it can.
QString dockUnavailable();

// Writes the stub, and when the Dock does not show it puts it first and asks the
// Dock to restart (which GNOME needs not: it shows favourites as they change).
// Returns the message to show, empty on success.
QString addToDock();

} // namespace LaunchpadDock
