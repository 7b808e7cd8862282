#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Runs the kinds of script the application composes: "do shell script … with
// administrator privileges" (through the administrator runner), a Finder "delete"
// of a list of POSIX files (moved to the Trash, with one administrator prompt for
// the items the user may not move: AdminTrash), and System Events' "set dark mode
// to true|false" of the appearance preferences (SystemAppearance). Any other source
// is a compile error, which is a failure.
namespace AppleScript {

struct Error {
    int number = 0; // -128: user cancelled; -43: file not found; -2740: syntax error
    QString message;
};

// Absent on success.
std::optional<Error> execute(const QString& source);

// The string-literal escaping of AppleScript: backslashes doubled first, then quotes escaped.
QString escape(const QString& text);
QString unescape(const QString& literal);

} // namespace AppleScript
