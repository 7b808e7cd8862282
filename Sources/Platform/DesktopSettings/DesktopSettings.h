#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The one bridge from the preference keys of other applications that the program
// reads and writes (the Finder's, the Dock's, the screenshot tool's, the global
// domain's) to the running desktop's own settings: GSettings on GNOME and its
// relatives, KDE's configuration files on Plasma, xfconf on XFCE. A key has a
// counterpart only where the desktop has the setting and its schema is
// installed; otherwise it stays in the emulated domain and availability() says
// why it does nothing here. Values cross in the domain's terms (a Boolean, an
// integer, a real, a text), so callers need not know which desktop runs. Writes
// take effect as they are made: the desktops apply their settings live. Blocks
// while a desktop tool runs; any thread.
//
// The keys and their counterparts:
//   NSGlobalDomain AppleInterfaceStyle ("Dark" or absent): GNOME color-scheme;
//     Cinnamon's, MATE's and XFCE's theme (its dark variant); Plasma's colour scheme
//   NSGlobalDomain AppleAccentColor: GNOME accent-color (GNOME 47 and later)
//   NSGlobalDomain AppleShowScrollBars: GNOME overlay-scrolling; the three values
//     stay in the emulated domain and their image is written ("Always" no overlay)
//   NSGlobalDomain AppleShowAllExtensions: always on (file managers show them)
//   NSGlobalDomain com.apple.mouse.scaling: GNOME's mouse speed and acceleration
//   com.apple.finder AppleShowAllFiles: the file chooser's and the file manager's
//     show-hidden (Nautilus, Nemo, Caja, Thunar; KDE's file dialogs)
//   com.apple.finder CreateDesktop: the Desktop Icons NG extension (GNOME), MATE's
//     show-desktop-icons, XFCE's desktop icon style
//   com.apple.dock tilesize, orientation, autohide, autohide-delay: Dash to Dock
//   com.apple.screencapture disable-shadow: gnome-screenshot's border-effect
// Every other key, and each of these where the desktop lacks it, has none.
namespace DesktopSettings {

struct Availability {
    enum class Why {
        bridged,   // the desktop has the setting
        noDesktop, // no desktop is named for this session
        desktop,   // the running desktop has no such setting
        component, // the desktop's part that has it is not installed: `component`
        alwaysOn,  // the desktop always behaves as if it were on
    };
    Why why = Why::noDesktop;
    QString component;
    bool bridged() const { return why == Why::bridged; }
};

Availability availability(const QString& domain, const QString& key);

// The desktop's value in the domain's terms; nothing when the key has no
// counterpart here or the desktop holds nothing readable for it.
std::optional<QVariant> read(const QString& domain, const QString& key);

// Writes the desktop's setting; an invalid value gives the desktop's default back.
// False when the key has no counterpart here or the desktop did not take it.
bool write(const QString& domain, const QString& key, const QVariant& value);

// For a key whose emulated value stays the reference (the scroll bars' three
// values): what the value looks like on the desktop, so a stored value and the
// desktop's can be compared. Invalid for every other key.
QVariant image(const QString& domain, const QString& key, const QVariant& value);

// The program a macOS restart names ("Dock", "Finder", "SystemUIServer") reads
// its settings here from the desktop, which applies them as they are written: true
// when there is nothing left to restart.
bool appliesLive(const QString& process);

} // namespace DesktopSettings
