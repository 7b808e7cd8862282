#include "BatteryRow.h"

#include "ProgressLine.h"
#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

BatteryRow::BatteryRow(const PeripheralBattery& battery, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(22);
    m_icon->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_bolt = new QLabel(this);
    m_bolt->setPixmap(
        Symbols::pixmap(QStringLiteral("bolt.fill"), 12, Style::tint(Style::Tint::green), devicePixelRatioF()));
    m_level = new ProgressLine(this);
    m_level->setFixedWidth(90);
    m_percent = new QLabel(this);
    m_percent->setTextFormat(Qt::PlainText);
    m_percent->setFixedWidth(44);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_icon);
    row->addWidget(m_name, 1);
    row->addWidget(m_bolt);
    row->addWidget(m_level);
    row->addWidget(m_percent);
    setBattery(battery);
}

void BatteryRow::setBattery(const PeripheralBattery& battery)
{
    m_battery = battery;
    m_icon->setPixmap(Symbols::pixmap(battery.icon, 14, palette().color(QPalette::WindowText), devicePixelRatioF()));
    m_name->setText(battery.name);
    m_bolt->setVisible(battery.charging);
    m_level->setValue(battery.percent / 100.0);
    m_level->setTint(Style::tint(battery.percent > 20 ? Style::Tint::green : Style::Tint::red));
    m_percent->setText(QString::number(battery.percent) + u'%');
}

QString BatteryRow::nameText() const
{
    return m_name->text();
}

QString BatteryRow::percentText() const
{
    return m_percent->text();
}

bool BatteryRow::showsCharging() const
{
    return !m_bolt->isHidden();
}
