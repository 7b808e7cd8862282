#include "HomeStat.h"

#include "LiveText.h"
#include "ProgressLine.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

HomeStat::HomeStat(QWidget* parent)
    : RoundedBox(parent)
{
    setFill(Fill::primary, 0.04, 0.08);
    setRadius(10);
    setPressable(true);
    setMinimumHeight(92);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(5);
    m_icon = new QLabel(this);
    m_title = Style::label(QString(), Style::Text::callout, this);
    head->addWidget(m_icon);
    head->addWidget(m_title, 1);
    layout->addLayout(head);
    m_value = new LiveText(this);
    m_value->setFont(Style::font(Style::Text::title2, QFont::DemiBold));
    layout->addWidget(m_value);
    m_progress = new ProgressLine(this);
    layout->addWidget(m_progress);
    m_detail = new LiveText(this);
    m_detail->setFont(Style::font(Style::Text::caption));
    Style::setTextColor(m_detail, Style::secondary(palette()));
    layout->addWidget(m_detail);
    layout->addStretch(1);
}

bool HomeStat::hasProgress() const
{
    return m_card.progress.has_value();
}

QString HomeStat::valueShown() const
{
    return m_value->text();
}

QString HomeStat::detailShown() const
{
    return m_detail->text();
}

void HomeStat::setCard(const HomeCard& card)
{
    const bool first = !std::exchange(m_hasCard, true);
    const HomeCard old = std::exchange(m_card, card);
    if (first || card.icon != old.icon || card.tint != old.tint) {
        const QColor tint = Style::tint(card.tint);
        m_icon->setPixmap(Symbols::pixmap(card.icon, 14, tint, devicePixelRatioF()));
        Style::setTextColor(m_title, tint);
    }
    if (card.title != m_title->text())
        m_title->setText(card.title);
    m_value->setText(card.value);
    if (first || card.progress.has_value() != old.progress.has_value())
        m_progress->setVisible(card.progress.has_value());
    m_progress->setValue(card.progress.value_or(0));
    m_progress->setTint(Style::tint(card.tint));
    m_detail->setText(card.detail);
    if (first || card.title != old.title || card.value != old.value)
        setAccessibleName(card.title + u' ' + card.value);
}
