#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

#include <optional>

// The Dock stub: a tiny application in ~/Applications whose script knocks on the
// running launcher or starts the application with "--launchpad", and its tile in
// the Dock's "persistent-apps" record. The stub is only written here, never run.
namespace LaunchpadDock {

// The stub's bundle name without ".app": "启动台" in the interface language.
QString title();
// The stub's Info.plist and script, exactly as written.
QVariantMap infoPlist();
QByteArray script();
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

// A tile of the Dock's record points at the installed stub.
bool inDock();

// Writes the stub, and when the Dock has no tile for it puts one first and asks
// the Dock to restart. Returns the message to show, empty on success.
QString addToDock();

} // namespace LaunchpadDock
