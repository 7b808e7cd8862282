#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// XFCE's settings, through xfconf-query: channels of properties that the running
// desktop applies as they change. Blocks while the tool runs; any thread.
namespace Xfconf {

bool available();
// The property's value as the tool prints it; nothing when it is not set.
std::optional<QString> read(const QString& channel, const QString& property);
// Creates the property when missing; `type` is the tool's ("bool", "int",
// "string").
bool write(const QString& channel, const QString& property, const QString& type, const QString& value);
bool reset(const QString& channel, const QString& property);
// The channel's property names.
QStringList list(const QString& channel);

} // namespace Xfconf
