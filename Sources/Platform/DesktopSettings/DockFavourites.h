#pragma once

#include <QStringList>

// The applications pinned to the desktop's dock: GNOME Shell's favourites
// (org.gnome.shell favorite-apps), which the docks of its sessions (the dash, Dash to
// Dock, Ubuntu Dock) all show, by desktop entry file name ("firefox-esr.desktop").
// The desktops that only read GNOME's settings (Budgie, Unity) keep their panels'
// own, so those count as having none. Any thread.
namespace DockFavourites {

// True in a GNOME Shell session whose settings store keeps the favourites.
bool available();
// The favourites in dock order; empty when unavailable.
QStringList get();
// Writes the list; false when unavailable or the store did not keep it.
bool set(const QStringList& entries);

} // namespace DockFavourites
