#pragma once

#include <QWidget>

class AppMemoryList;
class AppMemoryRow;
class Card;
class NetChart;
class QChartView;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QValueAxis;
class SpeedTest;
class StatTile;
class SystemMonitor;

// The "系统监控" page: four tiles (processor, memory, temperature with the fan,
// disk), the two-minute processor and memory chart, the network chart, the speed
// test, and the fifteen applications that use the most memory. It only shows the
// shared monitor and speed test; it starts and stops neither.
class MonitorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int appRows = 15;

    MonitorView(SystemMonitor& monitor, SpeedTest& speed, QWidget* parent = nullptr);

    const QList<StatTile*>& tiles() const { return m_tiles; }
    const QList<AppMemoryRow*>& rows() const;
    QPushButton* speedButton() const { return m_speedButton; }
    NetChart* netChart() const { return m_netChart; }

    // The processors the system has online.
    static int processorCount();

private:
    QWidget* buildSpeedCard();
    void updateFigures();
    void updateApps();
    void updateHistory();
    void updateSpeed();

    SystemMonitor& m_monitor;
    SpeedTest& m_speed;
    QList<StatTile*> m_tiles;
    QLabel* m_rates = nullptr;
    QLineSeries* m_cpuLine = nullptr;
    QLineSeries* m_memoryLine = nullptr;
    QValueAxis* m_time = nullptr;
    NetChart* m_netChart = nullptr;
    QPushButton* m_speedButton = nullptr;
    QProgressBar* m_speedRunning = nullptr;
    QLabel* m_download = nullptr;
    QLabel* m_upload = nullptr;
    QLabel* m_responsiveness = nullptr;
    QLabel* m_error = nullptr;
    AppMemoryList* m_apps = nullptr;
    QLabel* m_noApps = nullptr;
};
