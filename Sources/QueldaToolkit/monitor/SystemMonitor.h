#pragma once

#include "AppUsage.h"
#include "RunningAppList.h"
#include "Sampler.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

class QTimer;

// The live figures of the machine that every monitoring view reads. One shared
// instance on the main thread; a background reading every 2 seconds is applied
// here and kept as a two-minute history. All sampled figures are replaced together
// once per cycle and announced with one `changed`; whoever judges or follows the
// readings (the smart alerts, the camera and microphone watch) subscribes.
class SystemMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(double cpu READ cpu NOTIFY changed)
    Q_PROPERTY(quint64 memoryUsed READ memoryUsed NOTIFY changed)
    Q_PROPERTY(quint64 memoryTotal READ memoryTotal CONSTANT)
    Q_PROPERTY(int pressure READ pressure NOTIFY changed)
    Q_PROPERTY(double netUp READ netUp NOTIFY changed)
    Q_PROPERTY(double netDown READ netDown NOTIFY changed)
    Q_PROPERTY(QVariant cpuTemperature READ cpuTemperatureValue NOTIFY changed)
    Q_PROPERTY(QVariant fanRPM READ fanRPMValue NOTIFY changed)
    Q_PROPERTY(QVariant fanMaxRPM READ fanMaxRPMValue NOTIFY changed)
    Q_PROPERTY(qint64 diskFree READ diskFree NOTIFY changed)
    Q_PROPERTY(qint64 diskTotal READ diskTotal NOTIFY changed)
    Q_PROPERTY(bool diskKnown READ diskKnown NOTIFY changed)
    Q_PROPERTY(double diskUsedPercent READ diskUsedPercent NOTIFY changed)
public:
    // One history point for the charts: fractions for cpu and memory, bytes per second.
    struct Sample {
        qint64 id = 0;
        double cpu = 0;
        double memory = 0;
        double up = 0;
        double down = 0;
    };
    static constexpr int historyLimit = 60;
    static constexpr int periodMs = 2000;
    // Background-only applications are listed only above this many bytes.
    static constexpr quint64 backgroundListingBytes = 200'000'000;

    static SystemMonitor& shared();

    // A monitor reading through the given sampler and application provider; the
    // shared one uses the machine's own. Without a memory total the machine's is read.
    explicit SystemMonitor(std::shared_ptr<Sampler> sampler = nullptr,
                           std::shared_ptr<RunningAppList> runningApps = nullptr,
                           std::optional<quint64> memoryTotal = std::nullopt, QObject* parent = nullptr);
    ~SystemMonitor() override;

    // Takes a first reading at once and then one every 2 seconds; later calls do nothing.
    void start();
    bool started() const { return m_timer != nullptr; }

    double cpu() const { return m_reading.cpu; }
    quint64 memoryUsed() const { return m_reading.memoryUsed; }
    quint64 memoryTotal() const { return m_memoryTotal; }
    int pressure() const { return m_reading.pressure; }
    double netUp() const { return m_reading.up; }
    double netDown() const { return m_reading.down; }
    std::optional<double> cpuTemperature() const { return m_reading.temperature; }
    std::optional<double> fanRPM() const { return m_reading.fanRPM; }
    std::optional<double> fanMaxRPM() const { return m_reading.fanMaxRPM; }
    qint64 diskFree() const { return m_reading.diskFree; }
    qint64 diskTotal() const { return m_reading.diskTotal; }
    // False before the first reading and after a reading whose volume query failed.
    bool diskKnown() const { return m_reading.diskKnown; }
    // A fraction from 0 to 1 despite the name: (total − free) / max(total, 1).
    double diskUsedPercent() const;
    const QList<AppUsage>& apps() const { return m_apps; }
    // Whether a reading with processes has been published yet: until then an
    // empty list means nothing.
    bool appsRead() const { return m_appsRead; }
    const QList<Sample>& history() const { return m_history; }
    qint64 tick() const { return m_tick; }

    QVariant cpuTemperatureValue() const { return toVariant(m_reading.temperature); }
    QVariant fanRPMValue() const { return toVariant(m_reading.fanRPM); }
    QVariant fanMaxRPMValue() const { return toVariant(m_reading.fanMaxRPM); }

    // Publishes one reading (main thread). `running` is the list of running
    // applications taken with the reading; it is used only when the reading carries
    // processes. Called by the cycle; tests call it directly.
    void apply(const Sampler::Snapshot& snapshot, const QList<RunningApp>& running = {});

    // Sums process footprints per application as the cycle does: a process counts
    // for the application it belongs to (RunningAppList::owners), else nowhere.
    // Background-only applications need more than 200,000,000 bytes. Sorted by
    // bytes, largest first, stable.
    static QList<AppUsage> buildApps(const QList<Sampler::Process>& processes, const QList<RunningApp>& running);

signals:
    // A cycle began: emitted at the start and then every 2 seconds, before the
    // cycle's reading is taken.
    void ticked();
    void changed();
    void appsChanged();
    void historyChanged();

private:
    void cycle();
    void refresh();
    static QVariant toVariant(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

    std::shared_ptr<Sampler> m_sampler;
    std::shared_ptr<RunningAppList> m_runningApps;
    // The last reading applied, without its processes.
    Sampler::Snapshot m_reading;
    quint64 m_memoryTotal = 0;
    QList<AppUsage> m_apps;
    bool m_appsRead = false;
    QList<Sample> m_history;
    QTimer* m_timer = nullptr;
    qint64 m_tick = 0;
};
