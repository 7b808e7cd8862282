#include "StatusLine.h"

#include "Style.h"
#include "SymbolLabel.h"

#include <QLabel>
#include <QVBoxLayout>

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_busyRow = busyRow(QString(), this, &m_busyText);
    m_busyRow->setObjectName(QStringLiteral("busyRow"));
    m_busyText->setObjectName(QStringLiteral("busyText"));
    column->addWidget(m_busyRow);
    m_message = new SymbolLabel(this);
    m_message->setObjectName(QStringLiteral("statusMessage"));
    column->addWidget(m_message);
    set(std::nullopt, std::optional<Outcome>());
}

void StatusLine::set(const std::optional<QString>& busy, const std::optional<Outcome>& outcome)
{
    m_busyRow->setVisible(busy.has_value());
    m_busyText->setText(busy.value_or(QString()));
    m_message->setVisible(!busy && outcome);
    if (outcome) {
        m_message->set(outcome->ok ? QStringLiteral("checkmark.circle.fill")
                                   : QStringLiteral("exclamationmark.triangle"),
                       outcome->text, Style::tint(outcome->ok ? Style::Tint::green : Style::Tint::orange));
    }
    setVisible(busy || outcome);
}
