#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The last-used dates the system's metadata index would know. There is no such
// index here. Dates recorded for it live in one property-list dictionary under the
// system root ("/var/db/Spotlight/LastUsedDates.plist": logical bundle path →
// date); for a bundle without one, the file system answers: the last access of the
// bundle's main executable, where it records one later than the executable's last
// change (a file that was only ever written says nothing about use).
namespace SpotlightStore {

QString storePath();

// The last-used date of an item; absent when neither source knows one.
std::optional<QDateTime> lastUsed(const QString& path);

} // namespace SpotlightStore
