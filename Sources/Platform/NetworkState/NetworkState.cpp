/*
 * Answers questions about the machine's network from several Linux sources: getifaddrs for
 * addresses, NetworkManager over D-Bus for connection names and Wi-Fi, text files under /etc, /run
 * and /proc for name servers, signal levels and listening ports, and gsettings or the environment
 * for proxies. Functions that fetch are kept apart from those that parse text, so the parsers work
 * on whatever text they are given. nmProperty and nmDevices carry the D-Bus traffic, and a failed
 * call shows up as an empty value, which the callers treat as absent. Nothing is cached: a call
 * reads its sources anew.
 */
#include "NetworkState.h"

#include "BoundedRead.h"
#include "Roots.h"
#include "Tools.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QUrl>

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace NetworkState {

namespace {

// Files read here are a few lines long; anything bigger is not one of them.
constexpr qint64 maxFileBytes = 64 * 1024;

QByteArray readSmall(const QString& logicalPath)
{
    QFile f(Roots::system(logicalPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return BoundedRead::upTo(f, maxFileBytes);
}

const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");

// One property of a NetworkManager object, or an invalid value on any failure.
QVariant nmProperty(const QString& path, const QString& interface, const QString& name)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        nmService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    // Each property is a blocking call of its own with its own time limit, so a caller reading
    // several of them from a stalled service can wait several times callLimitMs.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get returns its value wrapped in a D-Bus variant; it is unwrapped so that callers can use
    // toString or toUInt directly.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// D-Bus has no null object path: NetworkManager uses "/" for none, so callers test for that
// besides the empty string this gives for other types.
QString objectPath(const QVariant& v)
{
    return v.canConvert<QDBusObjectPath>() ? v.value<QDBusObjectPath>().path() : QString();
}

// The device object paths NetworkManager lists; empty when it does not answer.
QStringList nmDevices()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    const QDBusMessage call =
        QDBusMessage::createMethodCall(nmService, QStringLiteral("/org/freedesktop/NetworkManager"),
                                       QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("GetDevices"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, callLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QStringList paths;
    const QVariant arg = reply.arguments().first();
    // Qt leaves an array of object paths marshalled as a QDBusArgument, so the elements are taken
    // out by hand; the type is checked first because beginArray needs an array.
    if (!arg.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument list = arg.value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return {};
    list.beginArray();
    while (!list.atEnd() && paths.size() < 256) {
        QDBusObjectPath p;
        list >> p;
        paths.append(p.path());
    }
    list.endArray();
    return paths;
}

const QString deviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");

// GVariant text as gsettings prints a string: '…' or "…" with backslash escapes.
QString unquote(const QString& value)
{
    if (value.size() < 2 || (value.front() != u'\'' && value.front() != u'"') || value.back() != value.front())
        return value;
    QString out;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // The character after a backslash is taken literally: 'it\'s' becomes it's. A backslash at
        // the very end has nothing to escape and is kept.
        if (inner[i] == u'\\' && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
    return out;
}

void setProxy(QVariantMap& d, const char* prefix, const QString& host, std::optional<int> port)
{
    const QString p = QLatin1String(prefix);
    d.insert(p + QStringLiteral("Enable"), 1);
    if (host.isEmpty())
        return;
    d.insert(p + QStringLiteral("Proxy"), host);
    if (port)
        d.insert(p + QStringLiteral("Port"), *port);
}

} // namespace

std::optional<QList<AddressEntry>> addresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    QList<AddressEntry> out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        AddressEntry e;
        e.name = QString::fromLocal8Bit(a->ifa_name);
        // An interface entry may have no address; it is still listed by name, with family and
        // numeric left at their defaults.
        if (a->ifa_addr) {
            e.family = a->ifa_addr->sa_family;
            if (e.family == AF_INET || e.family == AF_INET6) {
                char host[1025];
                // getnameinfo wants the length that belongs to the address family. NI_NUMERICHOST
                // keeps it from asking a name server, which could block.
                const socklen_t len = e.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
                if (getnameinfo(a->ifa_addr, len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
                    e.numeric = QString::fromLatin1(host);
            }
        }
        out.append(e);
    }
    freeifaddrs(list);
    return out;
}

// NetworkManager has no display name of a device as such; the name people see
// for an interface in its tools is that of the connection active on it.
QList<std::pair<QString, QString>> displayNames()
{
    QList<std::pair<QString, QString>> names;
    for (const QString& device : nmDevices()) {
        const QString iface = nmProperty(device, deviceIface, QStringLiteral("Interface")).toString();
        const QString active = objectPath(nmProperty(device, deviceIface, QStringLiteral("ActiveConnection")));
        if (iface.isEmpty() || active.isEmpty() || active == u'/')
            continue;
        const QString id =
            nmProperty(active, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"), QStringLiteral("Id"))
                .toString();
        if (!id.isEmpty())
            names.append({iface, id});
    }
    return names;
}

QStringList parseResolvConf(const QByteArray& text)
{
    QStringList servers;
    for (const QByteArray& raw : text.split('\n')) {
        // "#" and ";" start comments.
        qsizetype end = raw.size();
        // The earlier of the two marks wins: "x ; a # b" is cut at the semicolon, whichever mark
        // is looked for first.
        for (char c : {'#', ';'})
            if (const qsizetype at = raw.indexOf(c); at >= 0 && at < end)
                end = at;
        const QByteArray line = raw.first(end).simplified();
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 2 && words[0] == "nameserver")
            servers.append(QString::fromLatin1(words[1]));
    }
    return servers;
}

QStringList dnsServers()
{
    const QStringList servers = parseResolvConf(readSmall(QStringLiteral("/etc/resolv.conf")));
    if (servers == QStringList{QStringLiteral("127.0.0.53")}) {
        const QStringList upstream = parseResolvConf(readSmall(QStringLiteral("/run/systemd/resolve/resolv.conf")));
        if (!upstream.isEmpty())
            return upstream;
    }
    return servers;
}

std::optional<QVariantMap> parseGsettingsProxy(const QString& output)
{
    // "org.gnome.system.proxy.http host 'proxy'" → ("http", "host") = "'proxy'"
    QHash<QString, QString> values;
    const QString schema = QStringLiteral("org.gnome.system.proxy");
    for (const QString& line : output.split(u'\n')) {
        const QStringList words = line.trimmed().split(u' ');
        if (words.size() < 3 || !words[0].startsWith(schema))
            continue;
        // Removing one character drops the dot: "org.gnome.system.proxy.http" gives "http", while
        // the bare schema gives "", so its keys are stored as "/mode" and "/autoconfig-url".
        const QString section = words[0].mid(schema.size()).remove(0, 1);
        values.insert(section + u'/' + words[1], words.mid(2).join(u' '));
    }
    const QString mode = unquote(values.value(QStringLiteral("/mode")));
    // No mode means the output held no proxy settings, so no value is returned; mode 'none' gives
    // an empty map instead, and callers can tell the two apart.
    if (mode.isEmpty())
        return std::nullopt;
    QVariantMap d;
    const auto port = [&](const QString& section) -> std::optional<int> {
        bool ok = false;
        const int p = values.value(section + QStringLiteral("/port")).toInt(&ok);
        return ok ? std::optional<int>(p) : std::nullopt;
    };
    if (mode == QLatin1String("manual")) {
        setProxy(d, "HTTP", unquote(values.value(QStringLiteral("http/host"))), port(QStringLiteral("http")));
        setProxy(d, "HTTPS", unquote(values.value(QStringLiteral("https/host"))), port(QStringLiteral("https")));
        setProxy(d, "SOCKS", unquote(values.value(QStringLiteral("socks/host"))), port(QStringLiteral("socks")));
    } else if (mode == QLatin1String("auto")) {
        d.insert(QStringLiteral("ProxyAutoConfigEnable"), 1);
        const QString url = unquote(values.value(QStringLiteral("/autoconfig-url")));
        if (!url.isEmpty())
            d.insert(QStringLiteral("ProxyAutoConfigURLString"), url);
    }
    return d;
}

std::optional<QVariantMap> proxyFromEnvironment(const QProcessEnvironment& env)
{
    QVariantMap d;
    bool any = false;
    const auto take = [&](const char* var, const char* prefix) {
        // The lower-case name is tried first, then the upper-case one, as http_proxy and
        // HTTP_PROXY; an empty variable counts as unset.
        QString value = env.value(QLatin1String(var));
        if (value.isEmpty())
            value = env.value(QLatin1String(var).toString().toUpper());
        if (value.isEmpty())
            return;
        any = true;
        // "host:port" without a scheme is common; QUrl needs one to find the host.
        const QUrl url = QUrl(value.contains(QLatin1String("://")) ? value : QStringLiteral("http://") + value);
        const int port = url.port();
        setProxy(d, prefix, url.host(), port > 0 ? std::optional<int>(port) : std::nullopt);
    };
    take("http_proxy", "HTTP");
    take("https_proxy", "HTTPS");
    take("all_proxy", "SOCKS");
    return any ? std::optional<QVariantMap>(d) : std::nullopt;
}

std::optional<QVariantMap> proxySettings()
{
    Process::Options options;
    options.timeLimitMs = callLimitMs;
    const Process::Result r =
        Tools::run(QStringLiteral("/usr/bin/gsettings"),
                   {QStringLiteral("list-recursively"), QStringLiteral("org.gnome.system.proxy")}, options);
    std::optional<QVariantMap> desktop;
    if (r.started && !r.timedOut && r.exitStatus == 0)
        desktop = parseGsettingsProxy(QString::fromUtf8(r.out.left(maxFileBytes)));
    // The desktop's "none" is also its default where no one chose anything (a
    // session without a desktop), so proxies set in the environment still count.
    if (desktop && !desktop->isEmpty())
        return desktop;
    if (auto env = proxyFromEnvironment(QProcessEnvironment::systemEnvironment()))
        return env;
    // Either an empty map, the desktop saying no proxy, or no value when gsettings gave no usable
    // answer.
    return desktop;
}

// Gives the channel and a band number: 1 for 2.4 GHz, 2 for 5 GHz, 3 for 6 GHz. Channels are
// counted in steps of 5 MHz from a base in each band: 2437 gives (2437 - 2407) / 5 = 6, 5180 gives
// 36 and 6115 gives (6115 - 5950) / 5 = 33. A frequency outside these ranges, such as the 0 of a
// failed property read, gives no value.
std::optional<std::pair<int, int>> channelOf(int mhz)
{
    // Channel 14 lies off the 5 MHz grid of the others and would come out as 15 by the formula
    // below.
    if (mhz == 2484)
        return std::pair{14, 1};
    if (mhz >= 2412 && mhz <= 2472)
        return std::pair{(mhz - 2407) / 5, 1};
    if (mhz >= 5955 && mhz <= 7115)
        return std::pair{(mhz - 5950) / 5, 3};
    if (mhz >= 5000 && mhz <= 5925)
        return std::pair{(mhz - 5000) / 5, 2};
    return std::nullopt;
}

// "wlan0: 0000   54.  -56.  -256        0      0      0      0      0        0"
std::optional<std::pair<int, int>> parseWireless(const QByteArray& text, const QString& interfaceName)
{
    // The colon is part of the prefix so that wlan1 does not match the line of wlan10.
    const QByteArray prefix = interfaceName.toLocal8Bit() + ':';
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(prefix))
            continue;
        // After the prefix come status, link quality, level and noise, so the sample line above
        // has "-56." in f[2] and "-256" in f[3], and the result is -56 with noise 0. The dots are
        // only the kernel's marks for updated values and are removed before the conversion.
        const QList<QByteArray> f = line.mid(prefix.size()).simplified().split(' ');
        if (f.size() < 4)
            return std::nullopt;
        bool okLevel = false, okNoise = false;
        const double level = QByteArray(f[2]).replace('.', "").toDouble(&okLevel);
        const double noise = QByteArray(f[3]).replace('.', "").toDouble(&okNoise);
        if (!okLevel || !okNoise)
            return std::nullopt;
        // -256 is the driver saying it has no noise figure.
        return std::pair{int(level), noise <= -256 ? 0 : int(noise)};
    }
    return std::nullopt;
}

std::optional<WiFiLink> wifi()
{
    const QString wireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
    for (const QString& device : nmDevices()) {
        // NetworkManager's device type 2 is Wi-Fi.
        if (nmProperty(device, deviceIface, QStringLiteral("DeviceType")).toUInt() != 2)
            continue;
        WiFiLink link;
        link.powerOn =
            nmProperty(QStringLiteral("/org/freedesktop/NetworkManager"), nmService, QStringLiteral("WirelessEnabled"))
                .toBool();
        const QString iface = nmProperty(device, deviceIface, QStringLiteral("Interface")).toString();
        const QString ap = objectPath(nmProperty(device, wireless, QStringLiteral("ActiveAccessPoint")));
        // With the radio off or no access point, the link goes back with powerOn set and the rest
        // at defaults; no value at all means that no Wi-Fi device was found.
        if (!link.powerOn || ap.isEmpty() || ap == u'/')
            return link;
        if (const auto levels = parseWireless(readSmall(QStringLiteral("/proc/net/wireless")), iface)) {
            link.rssi = levels->first;
            link.noise = levels->second;
        }
        const QString apIface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
        const QByteArray ssid = nmProperty(ap, apIface, QStringLiteral("Ssid")).toByteArray();
        // An SSID is at most 32 bytes, so the cut is made on bytes before decoding.
        if (!ssid.isEmpty())
            link.ssid = QString::fromUtf8(ssid.left(32));
        if (const auto channel = channelOf(int(nmProperty(ap, apIface, QStringLiteral("Frequency")).toUInt()))) {
            link.hasChannel = true;
            link.channelNumber = channel->first;
            link.channelBand = channel->second;
        }
        // NetworkManager gives the rate in kbit/s; dividing by 1000.0 yields Mbit/s with the
        // fraction kept: 866700 becomes 866.7.
        link.transmitRate = nmProperty(device, wireless, QStringLiteral("Bitrate")).toUInt() / 1000.0;
        return link;
    }
    return std::nullopt;
}

namespace {

// A local address of the kernel's table, in hexadecimal with each 32-bit word in
// the machine's byte order (little-endian here): 127.0.0.1 is "0100007F", ::1 is
// "00000000000000000000000001000000", and ::ffff:127.0.0.1 ends in "FFFF0000"
// followed by the IPv4 word.
bool loopbackAddress(const QByteArray& hex)
{
    if (hex.size() == 8)
        return hex.endsWith("7F");
    if (hex.size() != 32)
        return false;
    if (hex == "00000000000000000000000001000000")
        return true;
    return hex.startsWith("0000000000000000FFFF0000") && hex.endsWith("7F");
}

} // namespace

void parseTcpListeners(const QByteArray& table, QHash<quint16, Reach>* ports)
{
    // "  sl  local_address rem_address   st …", then one socket a line:
    // "   0: 0100007F:1F90 00000000:0000 0A …", the port in hexadecimal after the
    // local address and the state 0A for a listening socket.
    constexpr char listen[] = "0A";
    // Skips the header line. A table without a line break gives start 0, which the loop takes as
    // nothing to read.
    qsizetype start = table.indexOf('\n') + 1;
    while (start > 0 && start < table.size()) {
        qsizetype end = table.indexOf('\n', start);
        if (end < 0)
            end = table.size();
        const QList<QByteArray> fields = table.mid(start, end - start).simplified().split(' ');
        start = end + 1;
        if (fields.size() < 4 || fields[3] != listen)
            continue;
        const qsizetype colon = fields[1].lastIndexOf(':');
        bool ok = false;
        // For "0100007F:1F90" the colon is at 8 and the port is 0x1F90 = 8080. Without a colon ok
        // stays false and the line is skipped.
        const uint port = colon < 0 ? 0 : fields[1].mid(colon + 1).toUInt(&ok, 16);
        if (!ok || port == 0 || port > 0xffff)
            continue;
        const Reach reach = loopbackAddress(fields[1].left(colon).toUpper()) ? Reach::loopback : Reach::network;
        // Other machines reach the port when any of its listeners takes them.
        const auto known = ports->constFind(quint16(port));
        if (known == ports->cend() || *known == Reach::loopback)
            ports->insert(quint16(port), reach);
    }
}

QHash<quint16, Reach> listeningTcpPorts()
{
    // A busy server holds many sockets; past this size the rest is not read.
    constexpr qint64 maxTableBytes = 64 * 1024 * 1024;
    // One hash is shared by both tables, so a port that is loopback in IPv4 but open in IPv6 is
    // reported as network; a table that cannot be opened adds nothing.
    QHash<quint16, Reach> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(Roots::system(QString::fromLatin1(table)));
        if (f.open(QIODevice::ReadOnly))
            parseTcpListeners(BoundedRead::upTo(f, maxTableBytes), &ports);
    }
    return ports;
}

} // namespace NetworkState
