#pragma once

#include <QString>

#include <optional>

// The application as a login item: an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/com.quelda.toolkit.desktop" (~/.config when that
// variable is unset), which the desktop session starts at login.
namespace LoginItem {

enum class Status {
    NotRegistered, // no entry, or one the user switched off
    Enabled,
    RequiresApproval, // kept for the settings page; the desktop session never asks for approval
    NotFound,         // the program's own path is unknown
};

// The user's autostart folder: $XDG_CONFIG_HOME/autostart (~/.config when unset).
QString autostartFolder();
QString entryPath();
Status status();

// The two changes; absent on success, else the system's description of the failure.
std::optional<QString> registerItem();
std::optional<QString> unregisterItem();

// The program path quoted for an Exec line of a desktop entry.
QString execQuoted(const QString& program);

} // namespace LoginItem
