#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbols of the cleaning pages. Most come from the shared symbol table; the
// few only these pages use are mapped here to the nearest theme icon.
namespace ListSymbols {

QIcon icon(const QString& symbol);
// The icon in one colour, `size` logical pixels square.
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace ListSymbols
