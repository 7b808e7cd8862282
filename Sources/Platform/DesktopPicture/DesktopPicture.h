#pragma once

#include <QString>

#include <functional>
#include <optional>

// The picture on the desktop of every screen, in the running desktop's own setting:
//   GNOME, Unity, Budgie   org.gnome.desktop.background picture-uri (and the dark
//                          variant's picture-uri-dark where it exists)
//   Cinnamon               org.cinnamon.desktop.background picture-uri
//   MATE                   org.mate.background picture-filename
//   XFCE                   every monitor's and workspace's last-image of xfdesktop
//   KDE Plasma             plasma-apply-wallpaperimage, read back from the
//                          desktop's applets file
//   LXQt                   pcmanfm-qt --set-wallpaper, read back from its settings
// Anywhere else nothing can be set, and writing says so. Each write is read back
// through the same typed interface, so any path works, quotes and all. The lock
// screen has a picture of its own only on Plasma (its screen locker's). Reading and
// writing may run a tool and block the calling thread: call them from a worker.
namespace DesktopPicture {

struct Failure {
    enum class Kind {
        unsupported, // no desktop setting this program can reach: `detail` names the desktop (may be empty)
        refused,     // the desktop's tool or store said no: `detail` is what it said
        notKept,     // the desktop took the write but reads back another picture
    };
    Kind kind = Kind::refused;
    QString detail;
};

struct Backend {
    // The current picture's local path; nothing when there is none.
    std::function<std::optional<QString>()> read;
    // Puts the picture on every screen; nothing on success.
    std::function<std::optional<Failure>(const QString& path)> write;
};

// The backend of the running desktop, unless a test replaced it.
Backend backend();
// Replaces the backend (tests); an empty backend restores the desktop's own.
void setBackend(Backend backend);

// The lock screen's own picture, where the desktop has one.
bool hasLockScreen();
// The stored value as the desktop keeps it (a URI), to give back later; nothing
// when none is set.
std::optional<QString> lockScreenValue();
std::optional<Failure> setLockScreen(const QString& path);
// Gives back a stored value (nothing: the desktop's default).
bool restoreLockScreen(const std::optional<QString>& value);

// A "file://" URI (with or without GVariant quotes) or an absolute path as a local
// path; nothing for another scheme or an empty text.
std::optional<QString> pathFromUri(QString uri);

} // namespace DesktopPicture
