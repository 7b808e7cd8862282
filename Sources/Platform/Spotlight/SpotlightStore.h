#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The last-used dates the system's metadata index would know. There is no such
// index here, so the dates live in one property-list dictionary under the system
// root ("/var/db/Spotlight/LastUsedDates.plist": logical bundle path → date). The
// file is absent on a plain system, so every application reads as never used.
namespace SpotlightStore {

QString storePath();

// The recorded last-used date of an item; absent when there is none or it is not a date.
std::optional<QDateTime> lastUsed(const QString& path);

} // namespace SpotlightStore
