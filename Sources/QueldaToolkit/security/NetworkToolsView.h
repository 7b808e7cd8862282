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
    // The model's hosts text into the editor, unless the editor is its source. A
    // block-list hosts file is 200,000 lines, which the editor takes most of a
    // second to build in one go: a long text goes in slices, one short stretch per
    // turn of the event loop, the editor read-only and the save unavailable until
    // the last slice is in.
    void showHosts();
    void takeSlice();
    // The editor read-only, the save disabled and a line saying so while the model
    // reads the file or the editor takes the text in.
    void showLoading();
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
    QLabel* m_speedError = nullptr;
    QVBoxLayout* m_pingRows = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_loading = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QTimer* m_slices = nullptr;
    QString m_incoming;      // the text going into the editor
    qsizetype m_taken = 0;   // how much of it is in
    bool m_emptying = false; // the editor's previous text is still being taken out
    // A hosts file can be megabytes long: the editor's text is copied to the model
    // once typing pauses (and before a save), not on every keystroke.
    QTimer* m_handOver = nullptr;
    bool m_edited = false;
    bool m_handingOver = false;
};
