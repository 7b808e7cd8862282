#include "TintedBox.h"

#include <QPainter>
#include <QPainterPath>

TintedBox::TintedBox(const QColor& color, qreal opacity, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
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
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_capsule ? r.height() / 2 : m_radius;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, m_color);
}
