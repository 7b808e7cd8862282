/*
 * Paints a rounded, translucent background behind the widget's children.
 */
#include "TintedBox.h"

#include "Style.h"

#include <QPainter>

TintedBox::TintedBox(const QColor& color, qreal opacity, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
    // Replaces any alpha the colour came with.
    m_color.setAlphaF(float(opacity));
    setAttribute(Qt::WA_StyledBackground, false);
}

void TintedBox::setCapsule(bool capsule)
{
    m_capsule = capsule;
    update();
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half a pixel in on each side: a 100 by 30 box fills 99 by 29, giving a capsule radius of
    // 14.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    Style::fillRounded(p, r, m_capsule ? r.height() / 2 : m_radius, m_color);
}
