#pragma once

#include <QWidget>

class DeviceManager;
class LogitechManager;
class PeripheralBatteries;
class Permissions;
class QVBoxLayout;

// The page "鼠标与键盘": the permission banners the device features need, a settings
// card per connected mouse, a hardware card per Logitech mouse, a settings card per
// keyboard, and the peripheral battery levels with the low-battery switch. It holds
// no device logic: it reads the shared models and hands each card its device.
class DevicesView : public QWidget {
    Q_OBJECT
public:
    DevicesView(DeviceManager& dm, LogitechManager& logi, PeripheralBatteries& batteries, Permissions& perms,
                QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* permissionBanner(const QString& text, int kind);

    DeviceManager& m_dm;
    LogitechManager& m_logi;
    PeripheralBatteries& m_batteries;
    Permissions& m_perms;
    QWidget* m_cards; // the banners and device cards, rebuilt when a model changes
    bool m_rebuildPending = false;
};
