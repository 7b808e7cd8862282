#include "HomeStat.h"

#include "ClampedLabel.h"
#include "ProgressLine.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    m_value = Style::label(QString(), Style::Text::title2, this, false, QFont::DemiBold);
    layout->addWidget(m_value);
    m_progress = new ProgressLine(this);
    layout->addWidget(m_progress);
    m_detail = new ClampedLabel(QString(), 1, this);
    m_detail->setFont(Style::font(Style::Text::caption));
    Style::setTextColor(m_detail, Style::secondary(palette()));
    layout->addWidget(m_detail);
    layout->addStretch(1);
}

bool HomeStat::hasProgress() const
{
    return m_card.progress.has_value();
}

void HomeStat::setCard(const HomeCard& card)
{
    m_card = card;
    const QColor tint = Style::tint(card.tint);
    m_icon->setPixmap(Symbols::pixmap(card.icon, 14, tint, devicePixelRatioF()));
    m_title->setText(card.title);
    Style::setTextColor(m_title, tint);
    m_value->setText(card.value);
    m_progress->setVisible(card.progress.has_value());
    m_progress->setValue(card.progress.value_or(0));
    m_progress->setTint(tint);
    m_detail->setText(card.detail);
    setAccessibleName(card.title + u' ' + card.value);
}
