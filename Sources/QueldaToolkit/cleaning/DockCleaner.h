#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// Finds Dock tiles whose application is gone (shown as a question mark) and
// removes the tiles that point at given paths, then asks the Dock to restart.
// Works on the Dock's preference domain "com.apple.dock". Edits are serialised
// within this process, so two callers never lose each other's change.
namespace DockCleaner {

// The domain's name.
QString domain();

// The sections read and written, in this order.
const QStringList& sections();

// One broken tile.
struct Tile {
    QString section;
    QString label;
    QString url; // the file path the tile points at, without a trailing slash
    QString id() const { return section + url; }
};

// The address a tile points at: a file URL made from a path, or for a tile of
// URL-string type (15) the parsed URL, which may be a web address. Absent when the
// tile has no usable address.
std::optional<QUrl> url(const QVariantMap& tile);

// The broken tiles, in section order and then Dock order.
QList<Tile> broken();

// Removes every tile pointing at one of the paths; returns how many were removed.
// Restarts the Dock when at least one was.
int remove(const QSet<QString>& paths);

} // namespace DockCleaner
