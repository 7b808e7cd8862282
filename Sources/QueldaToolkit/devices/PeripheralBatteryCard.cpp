#include "PeripheralBatteryCard.h"

#include "BatteryRow.h"
#include "Localization.h"
#include "PeripheralBatteries.h"

#include <QLabel>
#include <QVBoxLayout>

PeripheralBatteryCard::PeripheralBatteryCard(PeripheralBatteries& batteries, Style::Text noteStyle, QWidget* trailing,
                                             QWidget* parent)
    : Card(L("外设电量"), trailing, parent)
    , m_batteries(batteries)
{
    m_note = Style::label(L("没有读到外设电量。妙控鼠标/键盘、AirPods、罗技鼠标连接后会显示在这里。"), noteStyle, this,
                          true);
    m_note->setWordWrap(true);
    addContent(m_note);
    m_rows = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    addContent(m_rows);
    connect(&m_batteries, &PeripheralBatteries::itemsChanged, this, &PeripheralBatteryCard::sync);
    sync();
}

void PeripheralBatteryCard::sync()
{
    const QList<PeripheralBattery>& items = m_batteries.items();
    m_note->setVisible(items.isEmpty());
    QList<BatteryRow*> rows = m_rows->findChildren<BatteryRow*>(Qt::FindDirectChildrenOnly);
    // Rows are reused in place, so a refresh that changes one level redraws only that.
    while (rows.size() > items.size())
        delete rows.takeLast();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i < rows.size()) {
            rows[i]->setBattery(items[i]);
        } else {
            auto* row = new BatteryRow(items[i], m_rows);
            m_rows->layout()->addWidget(row);
            rows.append(row);
        }
    }
    m_rows->setVisible(!items.isEmpty());
}

QStringList PeripheralBatteryCard::rowTexts() const
{
    QStringList out;
    for (const BatteryRow* row : m_rows->findChildren<BatteryRow*>(Qt::FindDirectChildrenOnly))
        out.append(row->nameText() + u' ' + row->percentText()
                   + (row->showsCharging() ? QStringLiteral(" ⚡") : QString()));
    return out;
}

bool PeripheralBatteryCard::showsNote() const
{
    return !m_note->isHidden();
}
