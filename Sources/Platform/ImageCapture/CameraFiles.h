#pragma once

#include <QString>

#include <functional>
#include <optional>

// What every camera backend does the same way with the files it hands out: their
// type identifiers, and saving a download into a folder without trusting the name
// the device gives the file.
namespace CameraFiles {

// The type identifier of a file name's extension (case ignored), as the platform
// names it; absent for an extension it does not know.
std::optional<QString> typeForName(const QString& fileName);
// The same for a MIME type a device reports.
std::optional<QString> typeForMime(const QString& mimeType);

// The name a download of a device file is saved under: the last path component of
// the device's name. Absent for a name that cannot be a file name here ("", ".",
// "..", or one holding a control character: NUL, a line break, an escape).
std::optional<QString> downloadName(const QString& deviceName);

// Creates a new file in `folder` for `name`: "name" when free, else "base 2.ext",
// "base 3.ext" … (never replacing anything, links included), then lets `write` fill
// it through the open descriptor. A write that fails removes the file again.
// Returns the name used, or the errno of the step that failed.
struct Saved {
    QString name;
    int error = 0;
};
Saved saveNew(const QString& folder, const QString& name, const std::function<bool(int fd)>& write);

// Copies a whole file through an open descriptor; false on any read or write error.
bool copyInto(const QString& source, int fd);

// The user-facing text of an errno.
QString describe(int error);

} // namespace CameraFiles
