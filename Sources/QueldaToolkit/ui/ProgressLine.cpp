#include "ProgressLine.h"

#include "Style.h"

#include <QPainter>

ProgressLine::ProgressLine(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(double fraction)
{
    if (fraction == m_value)
        return;
    m_value = fraction;
    update();
}

void ProgressLine::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), height());
    const qreal r = height() / 2.0;
    p.setBrush(Style::primary(palette(), 0.1));
    p.drawRoundedRect(track, r, r);
    // NaN counts as empty.
    const double v = m_value > 0 ? qMin(m_value, 1.0) : 0.0;
    if (v > 0) {
        p.setBrush(m_tint.isValid() ? m_tint : Style::accent(palette()));
        p.drawRoundedRect(QRectF(0, 0, qMax(track.width() * v, qreal(height())), height()), r, r);
    }
}
