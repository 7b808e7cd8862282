#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The symbols the pages draw, by the names they use ("house", "trash.circle", …):
// drawings of our own (Resources/symbols/, scalable, compiled into the program), so
// every symbol shows on any installation and under any icon theme, or none, in one
// style. A name without a drawing gets a generic one. Main thread only.
namespace Symbols {

// True when the symbol has a drawing of its own (not the generic one).
bool isKnown(const QString& symbol);
// Every name that has a drawing of its own.
QStringList names();
QIcon icon(const QString& symbol);
// An application's own icon, from its desktop entry's Icon value (a theme icon name
// or an absolute file path); the theme's generic application icon when that gives
// nothing, and our generic symbol when the theme has none either.
QIcon appIcon(const QString& nameOrPath);
// The icon drawn in one colour (symbolic icons are single-colour shapes), for
// labels whose text colour changes, such as a selected sidebar row.
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon tinted(const QString& symbol, const QColor& color);

} // namespace Symbols
