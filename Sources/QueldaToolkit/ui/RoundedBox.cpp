#include "RoundedBox.h"

#include "Style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

RoundedBox::RoundedBox(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void RoundedBox::setFill(Fill fill, qreal opacity, qreal hoverOpacity)
{
    m_fill = fill;
    m_opacity = opacity;
    m_hoverOpacity = hoverOpacity;
    update();
}

void RoundedBox::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedBox::setCapsule(bool capsule)
{
    m_capsule = capsule;
    update();
}

void RoundedBox::setPressable(bool pressable)
{
    m_pressable = pressable;
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(pressable ? Qt::TabFocus : Qt::NoFocus);
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_capsule ? r.height() / 2 : m_radius;
    const qreal opacity = (m_hover && m_hoverOpacity >= 0) ? m_hoverOpacity : m_opacity;
    QColor fill;
    switch (m_fill) {
    case Fill::control: fill = Style::controlBackground(palette()); break;
    case Fill::primary: fill = Style::primary(palette(), opacity); break;
    case Fill::accent:
        fill = Style::accent(palette());
        fill.setAlphaF(float(opacity));
        break;
    }
    Style::fillRounded(p, r, radius, fill);
    if (m_fill == Fill::control) {
        // The one-pixel edge is filled as a ring between the outline half a pixel
        // out and half a pixel in, as a stroke of the outline would cover it, in the
        // faint text colour laid over the card's own: Qt's raster engine hands a
        // translucent fill as tall as a card to its thread pool and waits for it, and
        // a stroke costs several times a fill.
        QPainterPath ring;
        ring.addRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
        ring.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0), std::max(radius - 0.5, 0.0));
        p.fillPath(ring, Style::over(Style::primary(palette(), 0.06), fill));
    }
    if (m_pressable && hasFocus()) {
        QPainterPath outline;
        outline.addRoundedRect(r, radius, radius);
        p.setPen(QPen(Style::accent(palette()), 1.5));
        p.drawPath(outline);
    }
}

void RoundedBox::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void RoundedBox::leaveEvent(QEvent* event)
{
    m_hover = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void RoundedBox::mousePressEvent(QMouseEvent* event)
{
    if (m_pressable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RoundedBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void RoundedBox::keyPressEvent(QKeyEvent* event)
{
    if (m_pressable && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
