#pragma once

#include "CleanItem.h"

#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QPalette;
class QRect;

// The coloured note under an item that says what removing it changes: an icon and a
// colour chosen by the item's risk, and the text itself, at most three lines.
namespace ImpactLabel {

constexpr int maxLines = 3;

// The symbol name drawn before the text.
QString symbol(Risk risk);
QColor color(Risk risk, const QPalette& palette);

// Height of the label at the given width.
int height(const QString& text, int width);
void paint(QPainter* painter, const QRect& rect, const QString& text, Risk risk, const QPalette& palette);

} // namespace ImpactLabel
