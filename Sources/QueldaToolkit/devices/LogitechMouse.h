#pragma once

#include "HIDPPChannel.h"
#include "Task.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <memory>
#include <optional>

class PreferenceDomain;

// One HID++ 2.0 device behind a channel at one device index (0xFF when connected
// directly, 1 to 6 behind a receiver): its name, battery, resolution and report rate,
// read from the device and changed on request. The resolution and rate the user
// chooses are remembered in the defaults under the device's name and put back each
// time the device is found. Main thread only.
//
// Mice are held through shared pointers: every operation keeps its mouse alive until
// it ends, so a card or manager may let go of a mouse while a request still waits.
class LogitechMouse : public QObject, public std::enable_shared_from_this<LogitechMouse> {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool charging READ charging NOTIFY changed)
    Q_PROPERTY(bool asleep READ asleep NOTIFY changed)
    Q_PROPERTY(QList<int> dpiChoices READ dpiChoices NOTIFY changed)
    Q_PROPERTY(QList<int> rateChoices READ rateChoices NOTIFY changed)
public:
    // HID++ 2.0 features, in the order load() looks them up.
    enum Feature : quint16 {
        deviceName = 0x0005,
        adjustableDpi = 0x2201,
        reportRateFeature = 0x8060,
        extendedReportRate = 0x8061,
        unifiedBattery = 0x1004,
        batteryVoltage = 0x1001,
        onboardProfiles = 0x8100,
    };
    static constexpr std::array<quint16, 7> lookupOrder{deviceName,         adjustableDpi,  reportRateFeature,
                                                        extendedReportRate, unifiedBattery, batteryVoltage,
                                                        onboardProfiles};
    // The report rates in Hz of the extended report-rate feature's indices 0 to 6.
    static constexpr std::array<int, 7> extendedRates{125, 250, 500, 1000, 2000, 4000, 8000};

    LogitechMouse(std::shared_ptr<HIDPPChannel> channel, quint8 index, PreferenceDomain& defaults);

    QUuid id() const { return m_id; }
    const std::shared_ptr<HIDPPChannel>& channel() const { return m_channel; }
    quint8 index() const { return m_index; }
    QString name() const { return m_name; }
    std::optional<int> battery() const { return m_battery; }
    bool charging() const { return m_charging; }
    std::optional<int> dpi() const { return m_dpi; }
    QList<int> dpiChoices() const { return m_dpiChoices; }
    std::optional<int> reportRate() const { return m_reportRate; }
    QList<int> rateChoices() const { return m_rateChoices; }
    bool asleep() const { return m_asleep; }
    // Feature identifier → feature index, as found by load().
    const std::map<quint16, quint8>& features() const { return m_features; }

    // Finds the features, reads the name, refreshes and puts remembered settings back.
    Task<> load();
    // Pings the device; when it answers, reads battery, resolution and report rate.
    Task<> refresh();
    Task<> setDPI(int value);
    Task<> setRate(int value);

    // Battery level in percent from the voltage of a lithium cell.
    static int percentFromMillivolts(int millivolts);
    // The resolutions of an adjustable-DPI list reply, read from its byte 1 on: values,
    // and ranges given as a step word after a value followed by the range's end.
    static QList<int> decodeDpiList(const QByteArray& reply);
    // The settings keys of a device name.
    static QString dpiKey(const QString& name);
    static QString rateKey(const QString& name);

signals:
    // Any published field changed.
    void changed();

private:
    Task<HIDPPChannel::Reply> call(quint16 feature, quint8 function, QByteArray params = {});
    bool has(quint16 feature) const { return m_features.count(feature) > 0; }
    Task<std::optional<QString>> readName();
    Task<> readBattery();
    Task<> readDPI();
    Task<> readRate();
    Task<> restoreSaved();
    Task<> useHostMode();
    std::optional<int> remembered(const QString& key) const;

    template <typename T>
    void publish(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

    const QUuid m_id = QUuid::createUuid();
    const std::shared_ptr<HIDPPChannel> m_channel;
    const quint8 m_index;
    PreferenceDomain& m_defaults;
    QString m_name = QStringLiteral("Logitech");
    std::optional<int> m_battery;
    bool m_charging = false;
    std::optional<int> m_dpi;
    QList<int> m_dpiChoices;
    std::optional<int> m_reportRate;
    QList<int> m_rateChoices;
    bool m_asleep = false;
    std::map<quint16, quint8> m_features;
};
