#pragma once

#include "BatteryInfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QTimer;

// The one model of the internal battery: the latest snapshot, a seven-day history
// of charge samples kept in a JSON file, the full-charge and low-battery notices,
// and the applications using the most energy. Main thread only.
class BatteryMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasBattery READ hasBattery CONSTANT)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged)
    Q_PROPERTY(int percent READ percent NOTIFY infoChanged)
    Q_PROPERTY(bool charging READ charging NOTIFY infoChanged)
    Q_PROPERTY(int designCapacity READ designCapacity NOTIFY infoChanged)
    Q_PROPERTY(int maxCapacity READ maxCapacity NOTIFY infoChanged)
    Q_PROPERTY(QString historyURL READ historyURL CONSTANT)
public:
    struct Sample {
        QDateTime date;
        int percent = 0;
        bool charging = false;
        bool operator==(const Sample&) const = default;
    };
    struct EnergyApp {
        QString name;
        double impact = 0;
        bool operator==(const EnergyApp&) const = default;
    };

    // What the monitor depends on, injectable for tests.
    struct Environment {
        std::function<std::optional<BatteryInfo>()> read;                    // default BatteryInfo::read
        std::function<QDateTime()> now;                                      // default current UTC time
        std::function<void(const QString& title, const QString& body)> post; // default desktop notification
        // The energy listing's sample: called on a worker between its two readings
        // of the processes' times; default one second of sleep.
        std::function<void()> energySample;
    };

    static BatteryMonitor& shared();
    explicit BatteryMonitor(Environment env = {}, QObject* parent = nullptr);

    bool hasBattery() const { return m_hasBattery; }
    QString historyURL() const;
    const std::optional<BatteryInfo>& info() const { return m_info; }
    const QList<Sample>& history() const { return m_history; }
    const QList<EnergyApp>& energyApps() const { return m_energyApps; }
    bool notifiedFull() const { return m_notifiedFull; }
    bool notifiedLow() const { return m_notifiedLow; }

    bool hasInfo() const { return m_info.has_value(); }
    int percent() const { return m_info ? m_info->percent : 0; }
    bool charging() const { return m_info && m_info->charging; }
    int designCapacity() const { return m_info ? m_info->designCapacity : 0; }
    int maxCapacity() const { return m_info ? m_info->maxCapacity : 0; }

    // Loads the saved history, refreshes and refreshes again every 60 seconds; only
    // on a machine with a battery.
    void start();
    void refresh();
    // Starts the energy listing in the background; energyAppsChanged when it ends.
    // This machine has no energy figure per process, so the listing is the share of
    // a processor core each process took over a one-second sample (100 is one core
    // kept busy), the busiest twelve first, by command name as the process status
    // tool prints it; a process that took none is not listed.
    void loadEnergyApps();
    static constexpr int energyRows = 12;

    static constexpr qint64 sampleSpacingSeconds = 300;
    static constexpr qint64 historyAgeSeconds = 604800;

    // History file codec: dates are seconds since 2001-01-01 00:00:00 UTC.
    static QByteArray encodeHistory(const QList<Sample>& history);
    static std::optional<QList<Sample>> decodeHistory(const QByteArray& data);
    // Rows of the process status listing "<share> <command name>", without a
    // header, busiest first and at most energyRows of them.
    static QList<EnergyApp> parseEnergy(const QString& output);

signals:
    void infoChanged();
    void historyChanged();
    void energyAppsChanged();

private:
    void notify(const BatteryInfo& info);
    void save();

    Environment m_env;
    bool m_hasBattery = false;
    std::optional<BatteryInfo> m_info;
    QList<Sample> m_history;
    QList<EnergyApp> m_energyApps;
    bool m_notifiedFull = false;
    bool m_notifiedLow = false;
    bool m_keepAside = false; // the file on disk did not decode: copy it aside before the first save
    QTimer* m_timer = nullptr;
};
