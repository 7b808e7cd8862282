#pragma once

#include "WidthCache.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

class QPainter;

// Plain text painted wrapped at a width to at most `maxLines` lines, the last one
// elided when the text is longer. Markup is never interpreted. Used by ClampedLabel
// and by painted rows that cannot hold a label per row.
namespace WrappedText {

// The lines as drawn at the width, the last one elided when text is left over.
QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

// The lines of one text at the last few widths asked: a widget that wraps its own
// text keeps one of these and shapes the text once per width.
class LineCache {
public:
    const QStringList& lines(const QString& text, const QFont& font, int width, int maxLines);

private:
    struct Key {
        QString text;
        QFont font;
        int maxLines = 0;
        bool operator==(const Key&) const = default;
    };
    WidthCache<Key, QStringList> m_lines;
};

int height(const QString& text, const QFont& font, int width, int maxLines);
void draw(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, int maxLines);

// One line of plain text (a name, a path) painted in the rectangle with the
// painter's font, elided to its width. Every character shows ("_" and "&" as they
// are; control and invisible characters and bytes that are not UTF-8 as the escapes
// of OutsideText::oneLine), and glyphs that reach below the font's descent, as the
// underscore does in some fonts, are not cut off at the rectangle's edge.
void drawLine(QPainter* painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
              Qt::TextElideMode elide = Qt::ElideRight);

} // namespace WrappedText
