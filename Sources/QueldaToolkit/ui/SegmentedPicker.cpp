#include "SegmentedPicker.h"

#include "Style.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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
        auto* button = new QPushButton(options[i].first, segments);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_group->addButton(button, i);
        row->addWidget(button, 1);
    }
    restyle();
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

void SegmentedPicker::restyle()
{
    // The colours are written into the style sheet, which does not follow a later
    // palette: each change of the palette (the dark appearance, another accent)
    // writes them again.
    const QColor accent = Style::accent(palette());
    const QColor background = palette().color(QPalette::Button);
    const QColor text = palette().color(QPalette::ButtonText);
    const QList<QAbstractButton*> buttons = m_group->buttons();
    for (QAbstractButton* button : buttons) {
        const int i = m_group->id(button);
        const QString left = i == 0 ? QStringLiteral("6px") : QStringLiteral("0");
        const QString right = i == buttons.size() - 1 ? QStringLiteral("6px") : QStringLiteral("0");
        const QString sheet =
            QStringLiteral(
                "QPushButton { border: 1px solid rgba(128,128,128,90); padding: 3px 10px;"
                " border-top-left-radius: %1; border-bottom-left-radius: %1;"
                " border-top-right-radius: %2; border-bottom-right-radius: %2; background: %4; color: %5; }"
                "QPushButton:disabled { color: rgba(128,128,128,160); }"
                "QPushButton:checked { background: %3; color: white; border-color: %3; }"
                "QPushButton:checked:disabled { background: rgba(128,128,128,110); border-color: rgba(128,128,128,110); }")
                .arg(left, right, accent.name(), background.name(), text.name());
        if (button->styleSheet() != sheet)
            button->setStyleSheet(sheet);
    }
}

void SegmentedPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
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
