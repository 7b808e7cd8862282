#pragma once

#include "PeripheralBattery.h"

#include <QWidget>

class QLabel;
class ProgressLine;

// One line for a peripheral's battery: its symbol in a 22-wide frame, the name, a
// green bolt while it charges, a 90-wide level bar (green above 20 %, red
// otherwise) and the percentage in a 44-wide frame.
class BatteryRow : public QWidget {
    Q_OBJECT
public:
    explicit BatteryRow(const PeripheralBattery& battery, QWidget* parent = nullptr);

    const PeripheralBattery& battery() const { return m_battery; }
    void setBattery(const PeripheralBattery& battery);

    QString nameText() const;
    QString percentText() const;
    bool showsCharging() const;

private:
    PeripheralBattery m_battery;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_bolt;
    ProgressLine* m_level;
    QLabel* m_percent;
};
