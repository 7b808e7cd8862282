#pragma once

#include <QEasingCurve>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QVariantAnimation;

namespace Easing {

// The platform's ease-out and ease-in timing curves: cubic Béziers through
// (0.42, 0) and (0.58, 1) with one control point pinned to an end.
QEasingCurve easeOut();
QEasingCurve easeIn();

// Marks that at most one of a set holds at a time (the hovered cell, the chosen
// chip), each with a level from 0 to 1 that eases toward its target. A new aim
// starts every level from where it stands, so a mark that is taken away mid-way
// fades back from its current strength rather than jumping.
class Levels : public QObject {
    Q_OBJECT
public:
    Levels(int duration, QObject* parent);

    // `key` heads for 1 and everything else for 0; no key sends all to 0. Aiming
    // at what is already aimed at changes nothing, so a refresh that follows an
    // animated aim does not cut it short.
    void aim(const std::optional<QString>& key, bool animated = true);
    const std::optional<QString>& aimed() const { return m_aimed; }
    double level(const QString& key) const;
    // The keys whose level is above 0 or still on its way down.
    QList<QString> marked() const { return m_spans.keys(); }
    QVariantAnimation* animation() const { return m_clock; }

signals:
    void changed();

private:
    struct Span {
        double from = 0;
        double to = 0;
    };
    QHash<QString, Span> m_spans;
    std::optional<QString> m_aimed;
    QVariantAnimation* m_clock;
    double m_progress = 1;
};

} // namespace Easing
