#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The application's information dictionary: version, identifier and the keys a
// deployment fills in when it builds the program (the feedback endpoints and the
// update feed). It is Resources/Info.plist, compiled into the program; an empty
// dictionary stands in when that file is missing or malformed.
namespace BundleInfo {

// The whole dictionary, read once and kept.
QVariantMap dictionary();

// The value of a key when it is a text; absent for a missing key or another type.
std::optional<QString> string(const QString& key);

// The localisations the program ships, the one in use first: "zh-Hans" or "en".
QStringList preferredLocalizations();

// Replaces the dictionary for the rest of the process (absent restores the
// compiled-in file). Tests use it to describe a bundle.
void setOverride(const std::optional<QVariantMap>& dictionary);

} // namespace BundleInfo
