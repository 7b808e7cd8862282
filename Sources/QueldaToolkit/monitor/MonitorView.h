#pragma once

#include <QWidget>

class AppMemoryList;
class AppMemoryRow;
class Card;
class NetChart;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QTimer;
class QValueAxis;
class SpeedTest;
class StatTile;
class SystemMonitor;

// The "系统监控" page: four tiles (processor, memory, temperature with the fan,
// disk), the two-minute processor and memory chart, the network chart, the speed
// test, and the fifteen applications that use the most memory. It only shows the
// shared monitor and speed test; it starts and stops neither. The two charts are
// built after the page's first paint, in places kept for them.
class MonitorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int appRows = 15;

    MonitorView(SystemMonitor& monitor, SpeedTest& speed, QWidget* parent = nullptr);

    const QList<StatTile*>& tiles() const { return m_tiles; }
    const QList<AppMemoryRow*>& rows() const;
    QPushButton* speedButton() const { return m_speedButton; }
    // Null until the charts are built.
    NetChart* netChart() const { return m_netChart; }

    // The processors the system has online.
    static int processorCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int chartHeight = 150;

    static QWidget* chartSlot(QWidget* card);
    void buildNextChart();
    QWidget* buildSpeedCard();
    void updateFigures();
    void updateApps();
    void updateHistory();
    void showUsage();
    void updateSpeed();

    SystemMonitor& m_monitor;
    SpeedTest& m_speed;
    QList<StatTile*> m_tiles;
    QLabel* m_rates = nullptr;
    QWidget* m_usageSlot = nullptr;
    QWidget* m_netSlot = nullptr;
    QTimer* m_chartTimer = nullptr;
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
