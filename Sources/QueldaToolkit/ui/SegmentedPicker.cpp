#include "SegmentedPicker.h"

#include "Style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

constexpr int padX = 10;
constexpr int padY = 3;
constexpr qreal radius = 6;

// The rectangle with its left or right corners rounded, or both.
QPainterPath outline(const QRectF& r, bool roundLeft, bool roundRight)
{
    const qreal d = 2 * radius;
    QPainterPath path;
    if (roundLeft) {
        path.moveTo(r.left(), r.top() + radius);
        path.arcTo(r.left(), r.top(), d, d, 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (roundRight) {
        path.arcTo(r.right() - d, r.top(), d, d, 90, -90);
        path.arcTo(r.right() - d, r.bottom() - d, d, d, 0, -90);
    } else {
        path.lineTo(r.topRight());
        path.lineTo(r.bottomRight());
    }
    if (roundLeft)
        path.arcTo(r.left(), r.bottom() - d, d, d, 270, -90);
    else
        path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

// One option: a face in the palette's button colour, the accent colour once chosen,
// its outer corners rounded at the ends of the row. Painted here rather than styled
// with a style sheet, which every segment would parse and match again as a page is
// built, and which would not follow a later palette by itself.
class Segment : public QPushButton {
public:
    Segment(const QString& text, bool first, bool last, QWidget* parent)
        : QPushButton(text, parent)
        , m_first(first)
        , m_last(last)
    {
        setCheckable(true);
    }

    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
        return {text.width() + 2 * padX + 2, text.height() + 2 * padY + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor grey(128, 128, 128);
        const auto faded = [&](int alpha) {
            QColor c = grey;
            c.setAlpha(alpha);
            return c;
        };
        QColor face = palette().color(QPalette::Button);
        QColor edge = faded(90);
        QColor ink = isEnabled() ? palette().color(QPalette::ButtonText) : faded(160);
        if (isChecked()) {
            face = edge = isEnabled() ? Style::accent(palette()) : faded(110);
            ink = Qt::white;
        }
        // Opaque shades of the same colours: a translucent outline may go to Qt's
        // thread pool, and the main thread waits for it.
        face = Style::over(face, palette().color(QPalette::Button));
        edge = Style::over(edge, face);

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_first, m_last);
        p.fillPath(shape, face);
        p.setPen(QPen(edge, 1));
        p.drawPath(shape);
        p.setPen(ink);
        p.drawText(rect().adjusted(1 + padX, 1 + padY, -1 - padX, -1 - padY), Qt::AlignCenter | Qt::TextShowMnemonic,
                   text());
    }

private:
    bool m_first;
    bool m_last;
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& label, const QList<Option>& options, int width, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_group(new QButtonGroup(this))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* caption = new QLabel(label, this);
    // Without a label the segments stand alone, with no gap before them.
    caption->setVisible(!label.isEmpty());
    line->addWidget(caption);

    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("segments"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new Segment(options[i].first, i == 0, i == options.size() - 1, segments);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_group->addButton(button, i);
        row->addWidget(button, 1);
    }
    line->addWidget(segments);
    line->addStretch(1);
    // The picker's width covers its label and segments, at the leading edge.
    const int labelWidth = label.isEmpty() ? 0 : caption->sizeHint().width() + 8;
    segments->setMinimumWidth(qMax(segments->sizeHint().width(), width - labelWidth));
    segments->setMaximumWidth(qMax(segments->sizeHint().width(), width - labelWidth));

    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id < 0 || id >= m_options.size() || m_options[id].second == m_value)
            return;
        m_value = m_options[id].second;
        emit chosen(m_value);
    });
}

void SegmentedPicker::setValue(qint64 value)
{
    m_value = value;
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].second == value) {
            m_group->button(i)->setChecked(true);
            return;
        }
    }
    m_group->setExclusive(false);
    for (auto* button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

void SegmentedPicker::choose(int index)
{
    if (QAbstractButton* button = m_group->button(index))
        button->click();
}

void SegmentedPicker::setOptionDisabled(qint64 value, const QString& why)
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].second != value)
            continue;
        QAbstractButton* button = m_group->button(i);
        button->setEnabled(why.isEmpty());
        button->setToolTip(why);
    }
}
