#pragma once

#include "MenuPanelPlaces.h"
#include "Page.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppMemoryList;
class BatteryRow;
class ClampedLabel;
class MonitorShell;
class NetChart;
class PrivacyMonitor;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class SegmentedPicker;
class SpeedTest;
class Switch;
class SystemMonitor;

// The content of the menu-bar item: a 360-wide panel with two tabs, "清理释放" (the
// junk that is safe to clean, memory use and the applications that use most) and
// "系统功能" (temperature, fan, processor, disk, network, peripheral batteries, the
// camera and microphone watch, keep-awake and the floating-window switch), above a
// footer that opens the main window, the launcher, feedback and settings, and
// quits. It holds no data: it shows the shared models and four user defaults
// ("menuTab", "showFloating", "watchCamera", "watchMic"). Each time it is shown it
// stores how to bring the main window back and asks for a junk measurement. Every
// link into the main window goes through the shell's showMain.
class MenuPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 360;
    static constexpr int appRows = 7;
    static constexpr int batteryRows = 4;

    MenuPanel(SystemMonitor& monitor, PrivacyMonitor& privacy, SpeedTest& speed, MonitorShell& shell,
              MenuPanelPlaces places, QWidget* parent = nullptr);

    // 0 while "清理释放" shows, 1 while "系统功能" shows.
    int shownTab() const;

    // What turning a camera or microphone switch on asks for; the camera and
    // microphone watch's permission request unless a test replaces it.
    void setPermissionRequest(std::function<void()> request) { m_requestPermission = std::move(request); }

    // The status line of a camera or microphone card.
    static QString privacyStatus(bool inUse, bool watching, const QString& detail);
    // The status text of the keep-awake row.
    static QString keepAwakeStatus(bool active, const std::optional<QDateTime>& until);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCleanTab();
    QWidget* buildSystemTab();
    QWidget* buildFooter();
    struct PrivacyCard {
        QString key; // the user default its switch writes
        QString symbol;
        QLabel* icon = nullptr;
        ClampedLabel* status = nullptr;
        Switch* toggle = nullptr;
    };
    QWidget* buildPrivacyCard(PrivacyCard& card, const QString& title);
    void showPrivacy(PrivacyCard& card, bool inUse, const QString& detail);
    QWidget* buildKeepAwakeRow();

    // Stores how to reopen the main window, then shows it on the page.
    void openMain(std::optional<Page> page);
    // Closes the popup the panel sits in once the current event is over.
    void closePopup();

    void updateTab();
    void updateFigures();
    void updateApps();
    void updateJunk();
    void updatePrivacy();
    void updateBatteries();
    void updateKeepAwake();
    void updateSwitches();

    SystemMonitor& m_monitor;
    PrivacyMonitor& m_privacy;
    SpeedTest& m_speed;
    MonitorShell& m_shell;
    MenuPanelPlaces m_places;
    std::function<void()> m_requestPermission;

    SegmentedPicker* m_tabs = nullptr;
    QWidget* m_cleanTab = nullptr;
    QWidget* m_systemTab = nullptr;

    QProgressBar* m_junkSpinner = nullptr;
    QLabel* m_junkPending = nullptr;
    QLabel* m_junkValue = nullptr;
    QLabel* m_junkCaption = nullptr;
    QLabel* m_memoryPercent = nullptr;
    QLabel* m_memoryPressure = nullptr;
    AppMemoryList* m_apps = nullptr;

    QLabel* m_temperature = nullptr;
    QLabel* m_fan = nullptr;
    QLabel* m_cpu = nullptr;
    QLabel* m_disk = nullptr;
    QLabel* m_up = nullptr;
    QLabel* m_down = nullptr;
    NetChart* m_chart = nullptr;
    QWidget* m_batteries = nullptr;
    QList<BatteryRow*> m_batteryRows;
    QWidget* m_keepAwake = nullptr;
    QLabel* m_keepAwakeIcon = nullptr;
    QLabel* m_keepAwakeStatus = nullptr;
    QPushButton* m_keepAwakeStop = nullptr;
    QToolButton* m_keepAwakeStart = nullptr;
    QCheckBox* m_floating = nullptr;
    PrivacyCard m_camera;
    PrivacyCard m_mic;
};
