#pragma once

#include "PeripheralBattery.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class LogitechMouse;
class PreferenceDomain;

// The battery levels of connected peripherals from three sources, merged into one
// list: wireless mice and keyboards that report a battery to the kernel, the
// Bluetooth report of the system profiler (headphones and earbuds), and the Logitech
// mice of the HID++ client. It warns once per device when a level falls to 20 % or
// less. Refreshed every 60 seconds and whenever a page asks; the Bluetooth report,
// the slow one, only on every fifth refresh. Main thread only.
class PeripheralBatteries : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QList<PeripheralBattery>()> hid;       // default appleHIDBatteries
        std::function<QList<PeripheralBattery>()> bluetooth; // default bluetoothBatteries
        std::function<QList<PeripheralBattery>()> mice;      // default the Logitech manager's mice
        std::function<void(const QString& identifier, const QString& title, const QString& body)> post;
        PreferenceDomain* defaults; // default (null) the application's defaults
    };

    static PeripheralBatteries& shared();
    explicit PeripheralBatteries(Environment env = {}, QObject* parent = nullptr);

    const QList<PeripheralBattery>& items() const { return m_items; }
    const QList<PeripheralBattery>& bluetooth() const { return m_bluetooth; }
    const QSet<QString>& warned() const { return m_warned; }
    int tick() const { return m_tick; }

    // A refresh now and one every 60 seconds. Once.
    void start();
    // Reads the sources off the main thread and publishes the merge when done.
    void refresh();
    // Posts the low-battery notices due for the current items.
    void checkLow();

    // The readers, safe on any thread; each is empty on any failure.
    static QList<PeripheralBattery> appleHIDBatteries();
    static QList<PeripheralBattery> bluetoothBatteries();
    static QList<PeripheralBattery> parseBluetooth(const QByteArray& json);
    // The HID entries, then the Bluetooth ones, then the HID++ mice; the first of each name only.
    static QList<PeripheralBattery> merge(const QList<PeripheralBattery>& hid,
                                          const QList<PeripheralBattery>& bluetooth,
                                          const QList<PeripheralBattery>& mice);

    static constexpr int intervalMs = 60 * 1000;
    static constexpr int bluetoothEvery = 5;

    // The entries of the Logitech mice that have a battery reading.
    static QList<PeripheralBattery> fromMice(const QList<std::shared_ptr<LogitechMouse>>& mice);

signals:
    void itemsChanged();
    // A refresh has been merged (whether or not the items changed).
    void merged();

private:
    void publishMerge(const QList<PeripheralBattery>& hid, const std::optional<QList<PeripheralBattery>>& bluetooth);

    Environment m_env;
    QList<PeripheralBattery> m_items;
    QList<PeripheralBattery> m_bluetooth;
    QSet<QString> m_warned;
    int m_tick = 0;
    bool m_started = false;
};
