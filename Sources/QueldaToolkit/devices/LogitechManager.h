#pragma once

#include "HIDPPChannel.h"
#include "HidDiscovery.h"
#include "LogitechMouse.h"
#include "Task.h"

#include <QList>
#include <QObject>

#include <array>
#include <map>
#include <memory>

class PreferenceDomain;
class TimerSource;

// Finds the Logitech HID++ interfaces of this machine, opens a channel on each,
// probes the device indices behind it and lists one LogitechMouse per device that
// answers; refreshes every listed mouse every 300 seconds and forgets a device's mice
// when it goes away. Main thread only.
class LogitechManager : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 logitechVendor = 0x046D;
    static constexpr quint16 hidppUsagePage = 0xFF00;
    static constexpr quint16 hidppLongUsage = 2;
    static constexpr std::array<quint8, 7> probeOrder{0xFF, 1, 2, 3, 4, 5, 6};
    static constexpr int refreshIntervalMs = 300 * 1000;

    // The instance the application uses: hidraw nodes through udev, real time, the
    // application's defaults.
    static LogitechManager& shared();

    LogitechManager(std::unique_ptr<HidDiscovery> discovery, TimerSource& timers, PreferenceDomain& defaults,
                    QObject* parent = nullptr);
    ~LogitechManager() override;

    // Starts watching for devices and the periodic refresh. Once.
    void start();

    // The mice found, in the order their loading finished.
    const QList<std::shared_ptr<LogitechMouse>>& mice() const { return m_mice; }
    // The open channels, by node identity.
    std::size_t channelCount() const { return m_channels.size(); }

    // Whether a node is the HID++ interface of a Logitech receiver or device.
    //
    // Where the platform's HID manager gives each top-level collection of an interface
    // a "primary usage", Linux gives one hidraw node for the whole interface, so a
    // receiver's short, long and receiver-specific collections share one node. The
    // rule here: vendor Logitech, an application collection of usage page 0xFF00 and
    // usage 2 (the long HID++ report) anywhere in the descriptor, and a HID device that
    // hangs from real hardware (a USB interface, a Bluetooth link), not from another
    // HID device. The receiver driver makes a child HID device, with its own node and
    // HID++ collections, for each paired device; its traffic is the receiver's, so
    // taking it too would find every paired mouse twice, and the two channels would
    // take each other's replies.
    static bool matches(const HidDeviceInfo& info);

signals:
    void miceChanged();

private:
    void added(const HidDeviceInfo& info);
    void removed(quint64 identity);
    Task<> probe(std::shared_ptr<HIDPPChannel> channel);
    Task<> refreshAll();
    void scheduleRefresh();

    std::unique_ptr<HidDiscovery> m_discovery;
    TimerSource& m_timers;
    PreferenceDomain& m_defaults;
    QList<std::shared_ptr<LogitechMouse>> m_mice;
    std::map<quint64, std::shared_ptr<HIDPPChannel>> m_channels;
    bool m_started = false;
};
