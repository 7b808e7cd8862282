#include "SidebarButton.h"

#include "Style.h"
#include "Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kIcon = 16;
constexpr int kGap = 8;
}

SidebarButton::SidebarButton(Page page, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
    , m_selected(selected)
{
    setText(Pages::title(page));
    setFont(Style::font(Style::Text::body));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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

QSize SidebarButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {10 + kIcon + kGap + fm.horizontalAdvance(text()) + 10, qMax(kIcon, fm.height()) + 14};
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
    const int y = (height() - kIcon) / 2;
    p.drawPixmap(10, y, Symbols::pixmap(Pages::icon(m_page), kIcon, fg, devicePixelRatioF()));
    p.setPen(fg);
    p.setFont(font());
    const QRect textRect(10 + kIcon + kGap, 0, width() - (10 + kIcon + kGap) - 10, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}
