#include "SidebarButton.h"

#include "Style.h"
#include "Symbols.h"
#include "WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kMargin = 10;
constexpr int kIcon = 16;
constexpr int kGap = 8;
constexpr int kVertical = 7;
// More would make a row a paragraph; no title comes near it.
constexpr int kMaxLines = 3;

int textWidth(int rowWidth)
{
    return rowWidth - kMargin - kIcon - kGap - kMargin;
}
} // namespace

SidebarButton::SidebarButton(Page page, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
    , m_selected(selected)
{
    setText(Pages::title(page));
    setFont(Style::font(Style::Text::body));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text());
}

void SidebarButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QStringList SidebarButton::lines(int width) const
{
    return m_lines.lines(text(), font(), qMax(1, textWidth(width)), kMaxLines);
}

QSize SidebarButton::sizeHint() const
{
    // The line breaker measures in fractions of a pixel: a width rounded down from
    // the text's advance would break a title that fits on one line.
    const int advance = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
    const int width = kMargin + kIcon + kGap + advance + kMargin;
    return {width, heightForWidth(width)};
}

QSize SidebarButton::minimumSizeHint() const
{
    // Narrow rows wrap rather than push the column wider. The height is the row's
    // on one line: the column asks for the height at its actual width, and a
    // taller minimum would leave blank space below the last row.
    return {kMargin + kIcon + kGap + kMargin, heightForWidth(sizeHint().width())};
}

int SidebarButton::heightForWidth(int width) const
{
    const int count = qMax(1, int(lines(width).size()));
    return qMax(kIcon, count * QFontMetrics(font()).lineSpacing()) + 2 * kVertical;
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = m_selected ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    if (m_selected || underMouse() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(path, m_selected ? Style::accent(palette()) : Style::primary(palette(), 0.06));
    }
    if (hasFocus()) {
        // Inside the row, so it shows on the selected row's accent fill as well.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
        p.strokePath(ring, QPen(m_selected ? QColor(255, 255, 255, 210) : Style::accent(palette()), 1.5));
    }
    p.drawPixmap(kMargin, (height() - kIcon) / 2, Symbols::pixmap(Pages::icon(m_page), kIcon, fg, devicePixelRatioF()));
    p.setPen(fg);
    p.setFont(font());
    const QStringList shown = lines(width());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = (height() - int(shown.size()) * lineHeight) / 2;
    for (const QString& line : shown) {
        WrappedText::drawLine(&p, QRect(kMargin + kIcon + kGap, y, textWidth(width()), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, line, Qt::ElideNone);
        y += lineHeight;
    }
}
