#pragma once

#include <QString>

// Which desktop the user's session runs, from $XDG_CURRENT_DESKTOP (read at every
// call, so tests may change it). Its entries are tried in order, so "ubuntu:GNOME"
// is GNOME and "Budgie:GNOME" is Budgie, which reads GNOME's settings.
namespace SessionDesktop {

enum class Kind {
    none,     // no desktop named
    gnome,    // GNOME and the desktops that read its settings: Unity, Budgie, Pantheon
    cinnamon, //
    mate,     //
    xfce,     //
    kde,      // KDE Plasma
    lxqt,     //
    other     // a desktop named but not known here
};

Kind kind();

// GNOME Shell itself runs the session ("GNOME", "ubuntu:GNOME", GNOME Classic), not
// a desktop that only reads GNOME's settings: its overview, overlay key and
// favourites are GNOME Shell's own.
bool gnomeShell();

// How messages name it ("GNOME", "KDE Plasma", …; an unknown desktop by its own
// entry, letters, digits and dashes only); empty when none is named.
QString name();

} // namespace SessionDesktop
