#pragma once

#include <QString>

#include <functional>
#include <optional>

// The picture on the desktop of every screen. Where the desktop keeps it in a
// setting of its own (GNOME's org.gnome.desktop.background), that setting is read
// and written, so a picture the user chose in the desktop's settings is what this
// reports; elsewhere a state file under the home folder holds it
// (~/Library/Application Support/QueldaToolkit/DesktopPicture.txt, one file URL).
// Reading and writing run a tool and block the calling thread: call them from a
// worker.
namespace DesktopPicture {

struct Backend {
    // The current picture's local path; nothing when there is none.
    std::function<std::optional<QString>()> read;
    // Puts the picture on every screen; a failure's description, nothing on success.
    std::function<std::optional<QString>(const QString& path)> write;
};

// The backend of this desktop (GNOME's setting or the state file), unless a test
// replaced it.
Backend backend();
// Replaces the backend (tests); an empty backend restores the desktop's own.
void setBackend(Backend backend);

// The two real backends, chosen by backend().
Backend gnomeBackend();
Backend stateFileBackend();
QString stateFilePath();

// A "file://" URI (as the desktop stores it, with or without quotes) as a local
// path; nothing for another scheme or an empty text.
std::optional<QString> pathFromUri(QString uri);

} // namespace DesktopPicture
