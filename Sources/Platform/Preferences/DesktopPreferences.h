#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Other applications' preference keys as every reader here sees them: the running
// desktop's own setting where the key has a counterpart on it (DesktopSettings),
// else the emulated domain (PreferenceDomain). `defaults`, the system look and the
// appearance go through here, so a value written by one is what the others read.
// Any thread.
namespace DesktopPreferences {

// The domain's value of the key. A key whose emulated value stays the reference
// (the scroll bars' three values) reads the stored value while the desktop still
// shows it, else the desktop's.
std::optional<QVariant> value(const QString& domain, const QString& key);

// Stores the value (an invalid one removes the key, or gives the desktop its
// default back); false when the desktop did not take it.
bool setValue(const QString& domain, const QString& key, const QVariant& value);

// True when the key lives on the desktop rather than in the emulated domain.
bool onDesktop(const QString& domain, const QString& key);

} // namespace DesktopPreferences
