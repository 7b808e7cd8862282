/*
 * Measures and paints a short wrapped note with a risk icon to its left, both in the colour chosen
 * for the risk. height() and paint() take the icon edge, gap, caption font and line limit from the
 * same places, so a caller can reserve the measured height and the text then wraps the same way
 * when drawn.
 */
#include "ImpactLabel.h"

#include "Style.h"
#include "Symbols.h"
#include "WrappedText.h"

#include <QFontMetrics>
#include <QPainter>

namespace ImpactLabel {

namespace {
constexpr int gap = 4;

int iconEdge()
{
    return QFontMetrics(Style::font(Style::Text::caption)).height();
}
} // namespace

QString symbol(Risk risk)
{
    switch (risk) {
    case Risk::safe: return QStringLiteral("checkmark.shield");
    case Risk::caution: return QStringLiteral("exclamationmark.triangle");
    case Risk::system: return QStringLiteral("gearshape");
    }
    return QString();
}

QColor color(Risk risk, const QPalette& palette)
{
    switch (risk) {
    case Risk::safe: return Style::tint(Style::Tint::green);
    case Risk::caution: return Style::tint(Style::Tint::orange);
    case Risk::system: return Style::secondary(palette);
    }
    return Style::secondary(palette);
}

int height(const QString& text, int width)
{
    // The icon and gap come off the width first: with an edge of 15, a width of 200 leaves 181 for
    // the text.
    const int edge = iconEdge();
    return WrappedText::height(text, Style::font(Style::Text::caption), width - edge - gap, maxLines);
}

void paint(QPainter* painter, const QRect& rect, const QString& text, Risk risk, const QPalette& palette)
{
    const int edge = iconEdge();
    const QColor tint = color(risk, palette);
    painter->save();
    const QPixmap icon = Symbols::pixmap(symbol(risk), edge, tint, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QRect(rect.left(), rect.top() + 1, edge, edge), icon);
    painter->setPen(tint);
    WrappedText::draw(painter, rect.adjusted(edge + gap, 0, 0, 0), text, Style::font(Style::Text::caption), maxLines);
    painter->restore();
}

} // namespace ImpactLabel
