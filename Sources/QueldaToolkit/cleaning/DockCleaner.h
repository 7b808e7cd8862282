#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// Finds Dock tiles whose application is gone (shown as a question mark) and
// removes the tiles that point at given paths, then asks the Dock to restart.
// Works on the Dock's preference domain "com.apple.dock" and on the favourites of
// the desktop's own dock (DockFavourites), whose tiles are desktop entries. Edits
// are serialised within this process, so two callers never lose each other's change.
namespace DockCleaner {

// The domain's name.
QString domain();

// The sections of "com.apple.dock" read and written, in this order.
const QStringList& sections();
// The section of the desktop's dock, after those.
QString favouritesSection();

// One broken tile.
struct Tile {
    QString section;
    QString label;
    QString url;         // the file path the tile points at, without a trailing slash; for a
                         // favourite its desktop entry's file, empty when it has none
    QString favourite{}; // a favourite's entry ("firefox-esr.desktop"); empty for other tiles
    QString id() const { return section + (favourite.isEmpty() ? url : favourite); }
};

// The address a tile points at: a file URL made from a path, or for a tile of
// URL-string type (15) the parsed URL, which may be a web address. Absent when the
// tile has no usable address.
std::optional<QUrl> url(const QVariantMap& tile);

// The broken tiles, in section order and then Dock order. A favourite is broken
// when no desktop entry of its name is installed, its entry is hidden or no
// application, or the program its TryExec or Exec names is missing.
QList<Tile> broken();

// Removes every tile pointing at one of the paths, and every favourite whose
// entry's program lies inside one of them; returns how many were removed.
// Restarts the Dock when at least one was.
int remove(const QSet<QString>& paths);

// Removes the favourites with these entry names; returns how many were removed.
int removeFavourites(const QSet<QString>& entries);

// Both of the above for the tiles of broken().
int removeTiles(const QList<Tile>& tiles);

} // namespace DockCleaner
