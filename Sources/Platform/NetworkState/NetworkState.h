#pragma once

#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

// The machine's network configuration as the network page reads it: addresses from
// the C library, names and the Wi-Fi link from NetworkManager over the system bus,
// name servers from the resolver's files, proxies from the desktop settings or the
// environment. Every read is local and quick; each bus call and child process is
// cut off after 250 ms, so a hung service costs a fraction of a second.
namespace NetworkState {

// How long one bus call or child process may take.
constexpr int callLimitMs = 250;

// One getifaddrs entry: the kernel interface name, the address family (AF_INET,
// AF_INET6, or another) and the numeric text getnameinfo made of the address,
// absent when the entry has no address or the conversion failed.
struct AddressEntry {
    QString name;
    int family = 0;
    std::optional<QString> numeric;
};
// The entries in the system's order; absent when getifaddrs fails.
std::optional<QList<AddressEntry>> addresses();

// Kernel interface name → display name, in the order NetworkManager lists its
// devices (a later entry for the same name is the newer one). Empty where
// NetworkManager does not run.
QList<std::pair<QString, QString>> displayNames();

// The name servers of the system's resolver: the "nameserver" lines of the system
// root's /etc/resolv.conf; when that file names only systemd-resolved's local stub,
// the upstream list resolved writes for programs that bypass the stub.
QStringList dnsServers();
// The "nameserver" addresses of a resolv.conf text, in order.
QStringList parseResolvConf(const QByteArray& text);

// The proxy settings as a dictionary with the keys the proxy reader expects
// (HTTPEnable, HTTPProxy, HTTPPort, HTTPSEnable, …, SOCKSPort,
// ProxyAutoConfigEnable, ProxyAutoConfigURLString): the desktop's settings where
// gsettings has a manual or automatic setting, else the http_proxy, https_proxy
// and all_proxy variables.
// Absent when neither source answers.
std::optional<QVariantMap> proxySettings();
// `gsettings list-recursively org.gnome.system.proxy` output as that dictionary;
// absent when it holds no mode.
std::optional<QVariantMap> parseGsettingsProxy(const QString& output);
// The proxy variables of an environment as that dictionary; absent when none is set.
std::optional<QVariantMap> proxyFromEnvironment(const QProcessEnvironment& env);

// The current Wi-Fi link of the default wireless interface.
struct WiFiLink {
    bool powerOn = false;
    int rssi = 0;  // dBm; 0 when not associated
    int noise = 0; // dBm
    bool hasChannel = false;
    int channelNumber = 0;
    int channelBand = 0; // 1: 2.4 GHz, 2: 5 GHz, 3: 6 GHz, 0: unknown
    std::optional<QString> ssid;
    double transmitRate = 0; // Mbps
};
// Absent when there is no wireless interface (or NetworkManager does not run).
std::optional<WiFiLink> wifi();
// A channel's number and band from its centre frequency in MHz; absent for a
// frequency outside the three Wi-Fi bands.
std::optional<std::pair<int, int>> channelOf(int mhz);
// Signal level and noise in dBm of one interface from /proc/net/wireless.
std::optional<std::pair<int, int>> parseWireless(const QByteArray& text, const QString& interfaceName);

// Who can reach a listening port: only programs of this machine (every listener
// of the port is bound to a loopback address, 127.0.0.0/8 or ::1), or other
// machines too.
enum class Reach { loopback, network };

// The TCP ports something listens on, on any address, IPv4 and IPv6, each with its
// reach: the LISTEN rows of the kernel's socket tables /proc/net/tcp and
// /proc/net/tcp6 (of this network namespace, read through the system root).
QHash<quint16, Reach> listeningTcpPorts();
// The listening ports of one such table's text, added to `ports` (a port other
// machines reach in either table stays reachable).
void parseTcpListeners(const QByteArray& table, QHash<quint16, Reach>* ports);

} // namespace NetworkState
