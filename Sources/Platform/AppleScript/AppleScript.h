#pragma once

#include "Admin.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Runs the kinds of script the application composes: "do shell script … with
// administrator privileges" (through the administrator runner), a Finder "delete"
// of a list of POSIX files (moved to the Trash, with one administrator prompt for
// the items the user may not move: setAdminTrash), System Events' "set dark mode
// to true|false" of the appearance preferences (SystemAppearance), and System
// Events' login items (AutostartItems): "get {name, path} of every login item"
// and "delete login item "<name>"". Any other source is a compile error, which
// is a failure.
namespace AppleScript {

struct Error {
    int number = 0; // -128: user cancelled; -43: file not found; -2740: syntax error
    QString message;
    // An administrator step that did not run, and why (the runner's refusal).
    Admin::Refusal refusal = Admin::Refusal::none;
    QString refusedPath = {};
};

// Absent on success. A script that gives a value hands it to `result`: a list is a
// QVariantList, a text a QString.
std::optional<Error> execute(const QString& source, QVariant* result = nullptr);

// The administrator half of a Finder delete: moves the items the user may not move
// with one administrator prompt. Core provides it (AdminTrash, whose script is
// built with core's administrator script builder) before its first delete; without
// one, those items fail as not permitted.
using AdminTrashMove = std::function<Admin::Result(const QStringList& paths)>;
void setAdminTrash(AdminTrashMove move);

// The string-literal escaping of AppleScript: backslashes doubled first, then quotes escaped.
QString escape(const QString& text);
QString unescape(const QString& literal);

} // namespace AppleScript
