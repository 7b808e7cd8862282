#pragma once

#include "NetworkState.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The model of the network tools page: the machine's interfaces, Wi-Fi link, name
// servers, proxies and hosts text, the latency test and public address, and the
// administrator actions on the hosts file. Main thread only.
class NetworkTools : public QObject {
    Q_OBJECT
public:
    struct Interface {
        QString bsd;  // en0, utun3, … (the names the system monitor uses too)
        QString name; // display name
        QStringList addresses;
        bool operator==(const Interface&) const = default;
    };
    struct WiFi {
        std::optional<QString> ssid;
        int rssi = 0;
        int noise = 0;
        int channel = 0;
        QString band;
        double rate = 0;
        bool operator==(const WiFi&) const = default;
    };
    struct Ping {
        QString host;
        QString label;
        std::optional<double> ms;
        bool operator==(const Ping&) const = default;
    };

    // Where the readers get the system's state; tests replace them.
    struct Sources {
        std::function<std::optional<QList<NetworkState::AddressEntry>>()> addresses;
        std::function<QList<std::pair<QString, QString>>()> displayNames; // BSD name → display name
        std::function<std::optional<NetworkState::WiFiLink>()> wifi;
        std::function<QStringList()> dns;
        std::function<std::optional<QVariantMap>()> proxies;
        std::function<QString(const QString& host)> ping; // the ping tool's output
        static Sources system();
    };

    static NetworkTools& shared();
    explicit NetworkTools(Sources sources = Sources::system(), QObject* parent = nullptr);
    ~NetworkTools() override;

    const QList<Interface>& interfaces() const { return m_interfaces; }
    const std::optional<WiFi>& wifi() const { return m_wifi; }
    const QStringList& dns() const { return m_dns; }
    const QStringList& proxies() const { return m_proxies; }
    const std::optional<QString>& publicIP() const { return m_publicIP; }
    const QList<Ping>& pings() const { return m_pings; }
    bool pinging() const { return m_pinging; }
    const QString& hosts() const { return m_hosts; }
    // The hosts file is being read: a block-list hosts file is megabytes, so it is
    // read and decoded on a worker and `hosts` is published when it arrives.
    bool hostsLoading() const { return m_hostsLoading; }
    const std::optional<QString>& message() const { return m_message; }

    // The editor's working copy of the hosts text.
    void setHosts(const QString& text);

    // Re-reads everything; the hosts text, read on a worker, replaces `hosts` when
    // it arrives.
    void refresh();
    QList<Interface> readInterfaces() const;
    std::optional<WiFi> readWiFi() const;
    // The lines of the proxy settings (none when there are none).
    static QStringList proxyLines(const std::optional<QVariantMap>& settings);

    void runPings();
    void queryPublicIP();
    // The address of the IP-information service (tests point it at a local server).
    void setIPServiceBase(const QUrl& base) { m_ipBase = base; }

    void saveHosts();
    void restoreHosts();
    void flushDNS();

    // Pure rules, public for tests.
    static std::optional<double> averageMs(const QString& pingOutput);
    // The line shown for a reply of the IP-information service; absent when it is
    // not a JSON object with a textual "ip".
    static std::optional<QString> publicIPLine(const QByteArray& body);
    static QList<Ping> targets();
    static QString hostsPath();  // /etc/hosts on this system
    static QString backupPath(); // its one-time backup
    static constexpr auto backupName = "/etc/hosts.quelda-backup";
    // The administrator scripts; `text` is what the hosts file is to hold.
    static QString saveScript(const QByteArray& text);
    static QString restoreScript();
    static QString flushScript();

signals:
    void interfacesChanged();
    void wifiChanged();
    void dnsChanged();
    void proxiesChanged();
    void publicIPChanged();
    void pingsChanged();
    void pingingChanged();
    void hostsChanged();
    void hostsLoadingChanged();
    void messageChanged();

private:
    // Re-reads everything but the hosts text.
    void refreshNetwork();
    // Reads the hosts file on a worker and publishes it as `hosts`.
    void readHosts();
    // Refreshes after a save or restore; the hosts text only when the step happened.
    void afterAdminStep(const std::optional<QString>& error);
    void setMessage(const std::optional<QString>& message);
    void setPublicIP(const std::optional<QString>& line);

    Sources m_sources;
    QList<Interface> m_interfaces;
    std::optional<WiFi> m_wifi;
    QStringList m_dns;
    QStringList m_proxies;
    std::optional<QString> m_publicIP;
    QList<Ping> m_pings;
    bool m_pinging = false;
    QString m_hosts;
    bool m_hostsLoading = false;
    quint64 m_hostsReads = 0; // only the latest read is published
    quint64 m_proxyReads = 0; // likewise
    std::optional<QString> m_message;
    QUrl m_ipBase;
    QNetworkAccessManager* m_net = nullptr;
};
