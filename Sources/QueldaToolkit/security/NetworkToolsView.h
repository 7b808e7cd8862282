#pragma once

#include <QWidget>

#include <optional>

class Card;
class NetworkTools;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SpeedTest;

// The network tools page: interfaces and addresses, the Wi-Fi link, name servers
// and proxies, the public address, the latency and speed tests, and the hosts
// editor. It only formats what the two models hold and calls their operations.
class NetworkToolsView : public QWidget {
    Q_OBJECT
public:
    NetworkToolsView(NetworkTools& n, SpeedTest& speed, QWidget* parent = nullptr);
    ~NetworkToolsView() override;

    // "很好", "一般" or "较差" for a signal strength in dBm.
    static QString signalGrade(int rssi);
    // A latency row's result: "80 ms", or "…" while the run goes on and "超时" after.
    static QString pingText(const std::optional<double>& ms, bool pinging);
    // Green for an answer under 80 ms; everything else is orange.
    static bool pingGood(const std::optional<double>& ms);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    void redrawInterfaces();
    void redrawWiFi();
    void redrawPings();
    // The model's hosts text into the editor, unless the editor is its source.
    void showHosts();
    // The editor's text into the model, when it changed since last handed over.
    void handOverHosts();

    NetworkTools& m_n;
    SpeedTest& m_speed;
    QLabel* m_message = nullptr;
    QVBoxLayout* m_interfaces = nullptr;
    QLabel* m_dns = nullptr;
    QLabel* m_proxies = nullptr;
    QLabel* m_publicIP = nullptr;
    QVBoxLayout* m_wifi = nullptr;
    QPushButton* m_pingButton = nullptr;
    QPushButton* m_speedButton = nullptr;
    QLabel* m_speedResult = nullptr;
    QVBoxLayout* m_pingRows = nullptr;
    QPushButton* m_restore = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    // A hosts file can be megabytes long: the editor's text is copied to the model
    // once typing pauses (and before a save), not on every keystroke.
    QTimer* m_handOver = nullptr;
    bool m_edited = false;
    bool m_handingOver = false;
};
