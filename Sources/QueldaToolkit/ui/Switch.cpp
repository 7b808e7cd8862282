#include "Switch.h"

#include "Style.h"
#include "WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int trackWidth = 30;
constexpr int trackHeight = 17;
constexpr int gap = 6;
constexpr int iconSide = 16;
// More would make a switch a paragraph.
constexpr int maxLines = 3;

} // namespace

Switch::Switch(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::setNoValue(bool noValue)
{
    if (noValue)
        setChecked(false);
    if (noValue != m_noValue) {
        m_noValue = noValue;
        update();
    }
}

namespace {

// The width beside the label: the icon, the track and the gaps.
int besideText(const QAbstractButton* button)
{
    return (button->icon().isNull() ? 0 : iconSide + gap) + gap + trackWidth + 2;
}

} // namespace

QSize Switch::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Rounded up, with a pixel to spare: the line breaker measures in fractions and
    // would break a label that just fits.
    const int textWidth =
        text().isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1 + gap;
    const int iconWidth = icon().isNull() ? 0 : iconSide + gap;
    return {iconWidth + textWidth + trackWidth + 2, std::max({metrics.height(), trackHeight, iconSide}) + 2};
}

QSize Switch::minimumSizeHint() const
{
    if (text().isEmpty())
        return sizeHint();
    // Room for a few characters a line; the label wraps below that.
    return {besideText(this) + QFontMetrics(font()).averageCharWidth() * 8, sizeHint().height()};
}

bool Switch::hasHeightForWidth() const
{
    return !text().isEmpty();
}

QStringList Switch::lines(int width) const
{
    return m_lines.lines(text(), font(), qMax(1, width - besideText(this)), maxLines);
}

int Switch::heightForWidth(int width) const
{
    if (text().isEmpty())
        return sizeHint().height();
    const int textHeight = int(qMax<qsizetype>(1, lines(width).size())) * QFontMetrics(font()).lineSpacing();
    return std::max({textHeight, trackHeight, iconSide}) + 2;
}

bool Switch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(width() - trackWidth - 1, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    qreal textLeft = 0;
    if (!icon().isNull()) {
        icon().paint(&p, QRect(0, (height() - iconSide) / 2, iconSide, iconSide), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        textLeft = iconSide + gap;
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.setFont(font());
        const QStringList shown = lines(width());
        const int lineHeight = QFontMetrics(font()).lineSpacing();
        int y = (height() - int(shown.size()) * lineHeight) / 2;
        for (const QString& line : shown) {
            WrappedText::drawLine(&p, QRect(int(textLeft), y, int(track.left() - gap - textLeft), lineHeight),
                                  Qt::AlignLeft | Qt::AlignVCenter, line, Qt::ElideNone);
            y += lineHeight;
        }
    }
    const QColor on = Style::accent(palette());
    const QColor off = Style::primary(palette(), 0.18);
    // A switch that cannot be flipped is faded, track and knob alike: in the dark
    // palette the white knob on the accent would otherwise read as usable.
    if (!isEnabled())
        p.setOpacity(0.4);
    if (m_noValue) {
        p.setPen(QPen(off, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), trackHeight / 2.0, trackHeight / 2.0);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const qreal knob = trackHeight - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(on, 1.5));
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), trackHeight / 2.0 + 1.5, trackHeight / 2.0 + 1.5);
    }
}
