/*
 * Provides two timing curves and a set of marks whose strengths move toward their targets on one
 * shared clock. aim() gives each mark a start and an end and restarts the clock; level() works out
 * the strength on demand.
 */
#include "Easing.h"

#include <QVariantAnimation>

namespace Easing {

namespace {

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve easeOut()
{
    return bezier({0, 0}, {0.58, 1});
}

QEasingCurve easeIn()
{
    return bezier({0.42, 0}, {1, 1});
}

Levels::Levels(int duration, QObject* parent)
    : QObject(parent)
    , m_clock(new QVariantAnimation(this))
{
    m_clock->setDuration(duration);
    m_clock->setEasingCurve(easeOut());
    m_clock->setStartValue(0.0);
    m_clock->setEndValue(1.0);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        emit changed();
    });
}

void Levels::aim(const std::optional<QString>& key, bool animated)
{
    if (key == m_aimed)
        return;
    QHash<QString, Span> spans;
    // The levels are read with the old m_progress, so this has to run before it is reset. A mark
    // caught at 0.4 gets the span 0.4 to 0; marks already at 0 drop out.
    for (auto it = m_spans.cbegin(); it != m_spans.cend(); ++it)
        if (const double now = level(it.key()); now > 0)
            spans.insert(it.key(), {now, 0});
    if (key)
        spans[*key].to = 1;
    m_spans = std::move(spans);
    m_aimed = key;
    m_clock->stop();
    m_progress = animated ? 0 : 1;
    if (animated)
        m_clock->start();
    emit changed();
}

double Levels::level(const QString& key) const
{
    const auto it = m_spans.constFind(key);
    return it == m_spans.cend() ? 0 : it->from + (it->to - it->from) * m_progress;
}

} // namespace Easing
