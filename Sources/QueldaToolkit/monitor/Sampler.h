#pragma once

#include "ProcessTable.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sk_sensor_files;

// Takes one consistent reading of the machine's live figures. Load and throughput
// are deltas against the previous reading, so one sampler is kept for the life of
// the monitor. All sources are read through the system root, so tests can point it
// at a fake /proc and /sys tree. Which sensor files and network interfaces exist is
// learned and then trusted for `relearnSeconds` (or until one of them cannot be
// read), so a reading opens only files that are there.
class Sampler {
public:
    using Process = ProcessInfo;

    struct Snapshot {
        double cpu = 0;
        quint64 memoryUsed = 0;
        qint32 pressure = 1;
        double up = 0;
        double down = 0;
        std::optional<double> temperature;
        std::optional<double> fanRPM;
        std::optional<double> fanMaxRPM;
        qint64 diskFree = 0;
        qint64 diskTotal = 1;
        bool diskKnown = false; // false when the volume query failed
        std::optional<QList<Process>> processes;
    };

    // Wall-clock seconds since 1970; tests inject their own.
    using Clock = std::function<double()>;

    static constexpr double relearnSeconds = 60;

    explicit Sampler(Clock clock = {});
    virtual ~Sampler();

    // One reading; any thread; one at a time.
    virtual Snapshot snapshot(bool includeProcesses);

    // The readers behind the snapshot, each over the system root, exposed for tests.
    struct Ticks {
        quint64 busy = 0;
        quint64 total = 0;
    };
    static std::optional<Ticks> readTicks();
    // Bytes in use and the pressure level (1 normal, 2 warning, 4 critical).
    static std::pair<quint64, qint32> readMemory();
    static qint32 pressureLevel(double someAvg10, double fullAvg10);
    static quint64 readMemoryTotal();
    struct Interface {
        QString name;       // the name presented to the program: en0, en1, …
        QString kernelName; // the Linux name
        quint64 rx = 0;
        quint64 tx = 0;
    };
    // The machine's physical interfaces in a stable order (by interface index).
    static QList<Interface> readInterfaces();
    static QList<Process> readProcesses();

private:
    double cpuUsage();
    void learnIfDue(double now);
    std::pair<double, double> network(double now);

    QMutex m_lock;
    Clock m_clock;
    std::optional<double> m_learnedAt;
    std::unique_ptr<sk_sensor_files> m_sensorFiles;
    struct Counters {
        QByteArray rx; // paths under the system root
        QByteArray tx;
    };
    QList<Counters> m_counters;
    bool m_countersStale = false;
    std::optional<Ticks> m_lastTicks;
    struct Net {
        quint64 up = 0;
        quint64 down = 0;
        double time = 0;
    };
    std::optional<Net> m_lastNet;
};
