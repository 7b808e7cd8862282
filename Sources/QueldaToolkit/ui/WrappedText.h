#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// Plain text painted wrapped at a width to at most `maxLines` lines, the last one
// elided when the text is longer. Markup is never interpreted. Used by ClampedLabel
// and by painted rows that cannot hold a label per row.
namespace WrappedText {

// The lines as drawn at the width, the last one elided when text is left over.
QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

int height(const QString& text, const QFont& font, int width, int maxLines);
void draw(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, int maxLines);

} // namespace WrappedText
