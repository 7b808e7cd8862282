#include "WrappedText.h"

#include "OutsideText.h"

#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QTextLayout>

namespace WrappedText {

namespace {

struct Span {
    int start;
    int length;
};

// The visible lines; `truncated` when text remains after the last one.
QList<Span> spans(const QString& text, const QFont& font, int width, int maxLines, bool* truncated)
{
    QList<Span> result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    *truncated = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (result.size() == maxLines) {
            *truncated = true;
            break;
        }
        line.setLineWidth(qMax(1, width));
        result.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return result;
}

} // namespace

int height(const QString& text, const QFont& font, int width, int maxLines)
{
    bool truncated = false;
    const int count = int(spans(text, font, width, maxLines, &truncated).size());
    return qMax(1, count) * QFontMetrics(font).lineSpacing();
}

QStringList lines(const QString& text, const QFont& font, int width, int maxLines)
{
    bool truncated = false;
    const QList<Span> parts = spans(text, font, width, maxLines, &truncated);
    const QFontMetrics fm(font);
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString piece = text.mid(parts[i].start, parts[i].length);
        if (i == parts.size() - 1 && truncated)
            piece = fm.elidedText(text.mid(parts[i].start).simplified(), Qt::ElideRight, width);
        piece.replace(u'\n', u' ');
        out.append(piece.trimmed());
    }
    return out;
}

const QStringList& LineCache::lines(const QString& text, const QFont& font, int width, int maxLines)
{
    return m_lines.get({text, font, maxLines}, width, [&] { return WrappedText::lines(text, font, width, maxLines); });
}

void draw(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, int maxLines)
{
    const int spacing = QFontMetrics(font).lineSpacing();
    painter->save();
    painter->setFont(font);
    int y = rect.top();
    for (const QString& piece : lines(text, font, rect.width(), maxLines)) {
        drawLine(painter, QRect(rect.left(), y, rect.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, piece,
                 Qt::ElideNone);
        y += spacing;
    }
    painter->restore();
}

void drawLine(QPainter* painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
              Qt::TextElideMode elide)
{
    // A name from the disk may hold line breaks, direction overrides or bytes that
    // are not UTF-8: each shows as a visible escape (OutsideText).
    const QString shown = QFontMetrics(painter->font()).elidedText(OutsideText::oneLine(text), elide, rect.width());
    // Qt clips a line whose ink box is taller than the rectangle, even by a pixel;
    // the text is already elided to the width, so nothing spills sideways.
    painter->drawText(rect, int(alignment) | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

} // namespace WrappedText
