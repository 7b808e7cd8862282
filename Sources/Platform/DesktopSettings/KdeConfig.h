#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// KDE's configuration files (kdeglobals, kscreenlockerrc, …) through the desktop's
// own tools, kreadconfig5 and kwriteconfig5, which find the files where KDE keeps
// them and write them as KDE does. Groups nest in the order given. Blocks while
// the tool runs; any thread.
namespace KdeConfig {

// Both tools are on this machine.
bool available();
// The key's value; nothing when it has none (or the tool is missing).
std::optional<QString> read(const QString& file, const QStringList& groups, const QString& key);
// `type` is kwriteconfig5's ("bool" for true and false), empty for text.
bool write(const QString& file, const QStringList& groups, const QString& key, const QString& value,
           const QString& type = {});
bool remove(const QString& file, const QStringList& groups, const QString& key);
// Tells running KDE applications that the global settings changed (the signal
// KDE's own settings send), so they read them again without a restart.
void announceSettingsChanged();

} // namespace KdeConfig
