#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Symbol names as the pages use them ("house", "trash.circle", …) mapped to icons of
// the freedesktop Adwaita theme. No symbol artwork is drawn here: a name without a
// row gets a generic icon.
namespace Symbols {

// The theme icon name for a symbol, or the generic fallback name.
QString iconName(const QString& symbol);
// True when the symbol has a row of its own (not the fallback).
bool isKnown(const QString& symbol);
QIcon icon(const QString& symbol);
// An application's own icon, from its desktop entry's Icon value (a theme icon name
// or an absolute file path); the theme's generic application icon when that gives
// nothing.
QIcon appIcon(const QString& nameOrPath);
// The icon drawn in one colour (symbolic icons are single-colour shapes), for
// labels whose text colour changes, such as a selected sidebar row.
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon tinted(const QString& symbol, const QColor& color);

} // namespace Symbols
