#pragma once

#include <QWidget>

class BatteryMonitor;
class ChargeLimit;
class Card;
class PeripheralBatteries;
class QLabel;
class QVBoxLayout;
class StatTile;

// The page "电池": the internal battery's state and health, its seven-day charge
// history, the applications using the most energy, the two notification switches
// and the charge-limit card; on a machine without a battery a note instead; last,
// the peripheral battery levels. It reads the models and keeps no state of its own.
class BatteryView : public QWidget {
    Q_OBJECT
public:
    BatteryView(BatteryMonitor& monitor, PeripheralBatteries& peripherals, ChargeLimit& chargeLimit,
                QWidget* parent = nullptr);

    // The charge state under the first tile.
    static QString chargeState(bool charging, bool pluggedIn, std::optional<int> minutesLeft,
                               std::optional<int> minutesToFull = std::nullopt);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncInfo();
    void syncHistory();
    void syncEnergy();

    BatteryMonitor& m_m;
    QWidget* m_battery;   // everything shown only with a battery
    QWidget* m_noBattery; // the card shown without one
    StatTile* m_tiles[4];
    QLabel* m_adapter;
    QWidget* m_warning;
    Card* m_history;
    QWidget* m_chart = nullptr;
    QLabel* m_waiting;
    QWidget* m_energyRows;
};
