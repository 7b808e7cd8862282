#include "AndroidStatusLine.h"

#include "AndroidManager.h"
#include "Style.h"
#include "SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AndroidStatusLine::AndroidStatusLine(AndroidManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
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
    refresh();
}

void AndroidStatusLine::refresh()
{
    const auto& busy = m_manager.busy();
    const auto& message = m_manager.message();
    m_busyRow->setVisible(busy.has_value());
    m_busyText->setText(busy.value_or(QString()));
    m_message->setVisible(!busy && message);
    if (message) {
        m_message->set(message->ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle"),
                       message->text, Style::tint(message->ok ? Style::Tint::green : Style::Tint::orange));
    }
    // With neither, the line takes no room.
    setVisible(busy || message);
}
