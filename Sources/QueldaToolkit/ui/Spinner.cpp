#include "Spinner.h"

#include "Style.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

Spinner::Spinner(int edge, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_timer(new QTimer(this))
{
    setFixedSize(edge, edge);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void Spinner::paint(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const qreal pen = std::max<qreal>(1.5, rect.width() / 8);
    const QRectF arc = rect.adjusted(pen, pen, -pen, -pen);
    // One turn a second, from the wall clock, so every spinner on screen agrees.
    const int start = -int(QDateTime::currentMSecsSinceEpoch() % 1000 * 360 / 1000) * 16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = color;
    faint.setAlphaF(0.25f);
    painter.setPen(QPen(faint, pen));
    painter.drawEllipse(arc);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(arc, start, 100 * 16);
    painter.restore();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), Style::secondary(palette()));
}

void Spinner::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}
