#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Plain text painted wrapped at a width to at most `maxLines` lines, the last one
// elided when the text is longer. Markup is never interpreted. Used by the painted
// rows of the review list, which cannot hold a label per row.
namespace WrappedText {

int height(const QString& text, const QFont& font, int width, int maxLines);
void draw(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, int maxLines);

} // namespace WrappedText
