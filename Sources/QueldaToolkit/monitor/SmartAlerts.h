#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SystemMonitor;
struct AppUsage;

// Watches the live readings and notifies when the home volume is nearly full,
// memory pressure stays critical, the processor stays hot, or one of the user's
// programs keeps a core busy for minutes. Each kind is sent at most once per
// 30 minutes. Main thread only.
class SmartAlerts {
public:
    enum class Kind { disk, memory, heat, runaway };
    static const QList<Kind>& allKinds();
    static QString rawValue(Kind kind);
    static QString title(Kind kind);
    // The user's switch "alert.<kind>": a stored Boolean, else on.
    static bool enabled(Kind kind);

    // What one check reads of the monitor.
    struct Readings {
        qint64 diskFree = 0;
        qint64 diskTotal = 1;
        bool diskKnown = true;
        int pressure = 1;
        std::optional<double> cpuTemperature;
        QString topAppName; // empty when the monitor lists no applications
        quint64 topAppBytes = 0;
    };
    struct Listed {
        qint32 pid = 0;
        QString name;
        double percent = 0;
    };

    static SmartAlerts& shared();
    SmartAlerts();

    void check(const SystemMonitor& monitor);
    void check(const Readings& readings);
    void trackRunaway(const QList<Listed>& list);

    // The user's own processes with their processor share over the minute since the
    // previous listing, from the process status tool. Blocks; any thread.
    static QList<Listed> listProcesses();
    // The user's own processes in `ps -axo pid=,uid=,%cpu=,comm=` output.
    static QList<Listed> parseProcessList(const QString& output, uint uid);

    // Test hooks: the clock and the delivery of notices.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setPoster(std::function<void(Kind, const QString& body)> poster) { m_poster = std::move(poster); }
    // Replaces the background process listing (tests run it synchronously).
    void setLister(std::function<void(std::function<void(QList<Listed>)>)> lister) { m_lister = std::move(lister); }

    int pressureStreak() const { return m_pressureStreak; }
    int heatStreak() const { return m_heatStreak; }
    const QHash<qint32, int>& runaway() const { return m_runaway; }

    static constexpr qint64 windowSeconds = 1800;

private:
    void send(Kind kind, const QString& body);

    QHash<int, QDateTime> m_lastSent;
    int m_pressureStreak = 0;
    int m_heatStreak = 0;
    QHash<qint32, int> m_runaway;
    qint64 m_tick = 0;
    std::function<QDateTime()> m_clock;
    std::function<void(Kind, const QString&)> m_poster;
    std::function<void(std::function<void(QList<Listed>)>)> m_lister;
};
