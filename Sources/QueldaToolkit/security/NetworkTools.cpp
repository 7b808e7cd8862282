#include "NetworkTools.h"

#include "Admin.h"
#include "AdminScript.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Plist.h"
#include "Pools.h"
#include "Published.h"
#include "Roots.h"
#include "Sampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdlib>
#include <sys/socket.h>

namespace {

// The IP-information service: it answers GET /json with the entries read below.
const QUrl ipServiceBase(QStringLiteral("https://ipinfo.io"));
constexpr int ipRequestLimitMs = 15000;
// A reply of the service is a few hundred bytes.
constexpr qint64 maxReplyBytes = 64 * 1024;
// Hosts files with block lists reach a few megabytes; far beyond that it is not one.
constexpr qint64 maxHostsBytes = 64 * 1024 * 1024;

// Kernel interface name → the name shown: loopback is lo0, physical interfaces are
// en0, en1, … as the system monitor numbers them, tunnels utun0, utun1, … in the
// order of their interface index; the rest keep their kernel names.
QHash<QString, QString> bsdNames()
{
    QHash<QString, QString> names{{QStringLiteral("lo"), QStringLiteral("lo0")}};
    for (const Sampler::Interface& i : Sampler::readInterfaces())
        names.insert(i.kernelName, i.name);
    const QString base = Roots::system(QStringLiteral("/sys/class/net/"));
    QList<std::pair<int, QString>> tunnels;
    for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // tun devices carry tun_flags; WireGuard and other layer-3 tunnels have no
        // link-layer header (type 65534).
        QFile type(base + name + QStringLiteral("/type"));
        const bool noLinkLayer = type.open(QIODevice::ReadOnly) && type.read(16).trimmed() == "65534";
        if (!noLinkLayer && !QFileInfo::exists(base + name + QStringLiteral("/tun_flags")))
            continue;
        QFile index(base + name + QStringLiteral("/ifindex"));
        const int i = index.open(QIODevice::ReadOnly) ? index.read(16).trimmed().toInt() : 0;
        tunnels.append({i, name});
    }
    std::sort(tunnels.begin(), tunnels.end());
    for (qsizetype i = 0; i < tunnels.size(); ++i)
        names.insert(tunnels[i].second, QStringLiteral("utun%1").arg(i));
    return names;
}

QString shown(const QHash<QString, QString>& names, const QString& kernel)
{
    return names.value(kernel, kernel);
}

QString readHostsText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(maxHostsBytes + 1);
    if (bytes.size() > maxHostsBytes)
        return {};
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    return decode.hasError() ? QString() : text;
}

const QString flushSteps = QStringLiteral("dscacheutil -flushcache; killall -HUP mDNSResponder");

} // namespace

NetworkTools::Sources NetworkTools::Sources::system()
{
    Sources s;
    s.addresses = [] {
        auto entries = NetworkState::addresses();
        if (entries) {
            const QHash<QString, QString> names = bsdNames();
            for (NetworkState::AddressEntry& e : *entries)
                e.name = shown(names, e.name);
        }
        return entries;
    };
    s.displayNames = [] {
        // Without NetworkManager a physical interface is known by its kernel name.
        QList<std::pair<QString, QString>> out;
        for (const Sampler::Interface& i : Sampler::readInterfaces())
            out.append({i.name, i.kernelName});
        const QHash<QString, QString> names = bsdNames();
        for (const auto& [kernel, display] : NetworkState::displayNames())
            out.append({shown(names, kernel), display});
        return out;
    };
    s.wifi = &NetworkState::wifi;
    s.dns = &NetworkState::dnsServers;
    s.proxies = &NetworkState::proxySettings;
    s.ping = [](const QString& host) {
        return FS::run(QStringLiteral("/sbin/ping"),
                       {QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-t"), QStringLiteral("4"), host});
    };
    return s;
}

NetworkTools& NetworkTools::shared()
{
    static NetworkTools* instance = new NetworkTools();
    return *instance;
}

NetworkTools::NetworkTools(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_ipBase(ipServiceBase)
{
}

NetworkTools::~NetworkTools() = default;

void NetworkTools::setHosts(const QString& text)
{
    publish(this, m_hosts, text, &NetworkTools::hostsChanged);
}

void NetworkTools::setMessage(const std::optional<QString>& message)
{
    publish(this, m_message, message, &NetworkTools::messageChanged);
}

void NetworkTools::setPublicIP(const std::optional<QString>& line)
{
    publish(this, m_publicIP, line, &NetworkTools::publicIPChanged);
}

void NetworkTools::refresh()
{
    refreshNetwork();
    readHosts();
}

void NetworkTools::readHosts()
{
    // Only the latest read is published, so an earlier one that ends late cannot
    // put an older text back.
    const quint64 read = ++m_hostsReads;
    publish(this, m_hostsLoading, true, &NetworkTools::hostsLoadingChanged);
    (void)QtConcurrent::run(&Pools::tasks(), [read, path = hostsPath(), self = QPointer<NetworkTools>(this)] {
        QString text = readHostsText(path);
        MainThread::post(self, [read, text = std::move(text)](NetworkTools* n) {
            if (read != n->m_hostsReads)
                return;
            n->setHosts(text);
            publish(n, n->m_hostsLoading, false, &NetworkTools::hostsLoadingChanged);
        });
    });
}

void NetworkTools::refreshNetwork()
{
    publish(this, m_interfaces, readInterfaces(), &NetworkTools::interfacesChanged);
    publish(this, m_wifi, readWiFi(), &NetworkTools::wifiChanged);
    publish(this, m_dns, m_sources.dns(), &NetworkTools::dnsChanged);
    // The desktop's proxy settings come from a tool, whose start may take a while on
    // a busy machine: they are read on the task pool, so that showing the page never
    // waits for them.
    const quint64 read = ++m_proxyReads;
    (void)QtConcurrent::run(&Pools::tasks(), [read, source = m_sources.proxies, self = QPointer<NetworkTools>(this)] {
        std::optional<QVariantMap> settings = source();
        MainThread::post(self, [read, settings = std::move(settings)](NetworkTools* n) {
            if (read == n->m_proxyReads)
                publish(n, n->m_proxies, proxyLines(settings), &NetworkTools::proxiesChanged);
        });
    });
}

void NetworkTools::afterAdminStep(const std::optional<QString>& error)
{
    // A step that did not happen (cancelled, refused, failed) keeps what the user
    // typed: the editor's text is the only copy of it. One that did put the file
    // as it is now in its place (the text saved, the backup restored).
    refreshNetwork();
    if (!error)
        readHosts();
}

QList<NetworkTools::Interface> NetworkTools::readInterfaces() const
{
    QHash<QString, QString> display;
    for (const auto& [bsd, name] : m_sources.displayNames())
        if (!bsd.isEmpty() && !name.isEmpty())
            display.insert(bsd, name);
    const auto entries = m_sources.addresses();
    if (!entries)
        return {};
    QMap<QString, QStringList> found; // ordered by name, character by character
    for (const NetworkState::AddressEntry& e : *entries) {
        if ((e.family != AF_INET && e.family != AF_INET6) || e.name == QLatin1String("lo0") || !e.numeric
            || e.numeric->startsWith(QLatin1String("fe80")))
            continue;
        found[e.name].append(*e.numeric);
    }
    QList<Interface> out;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QString name = display.value(it.key());
        if (name.isEmpty())
            name = it.key().startsWith(QLatin1String("utun")) ? L("VPN 隧道") : it.key();
        out.append({it.key(), name, it.value()});
    }
    return out;
}

std::optional<NetworkTools::WiFi> NetworkTools::readWiFi() const
{
    const auto link = m_sources.wifi();
    if (!link || !link->powerOn || link->rssi == 0)
        return std::nullopt;
    WiFi w;
    w.band = QStringLiteral("—");
    if (link->hasChannel) {
        w.channel = link->channelNumber;
        switch (link->channelBand) {
        case 1: w.band = QStringLiteral("2.4 GHz"); break;
        case 2: w.band = QStringLiteral("5 GHz"); break;
        case 3: w.band = QStringLiteral("6 GHz"); break;
        default: break;
        }
    }
    w.ssid = link->ssid;
    w.rssi = link->rssi;
    w.noise = link->noise;
    w.rate = link->transmitRate;
    return w;
}

QStringList NetworkTools::proxyLines(const std::optional<QVariantMap>& settings)
{
    if (!settings)
        return {};
    const QVariantMap& d = *settings;
    const auto enabled = [&](const QString& key) {
        const QVariant v = d.value(key);
        return Plist::isNumber(v) && v.toDouble() == 1;
    };
    QStringList lines;
    for (const char* label : {"HTTP", "HTTPS", "SOCKS"}) {
        const QString l = QLatin1String(label);
        const QVariant host = d.value(l + QStringLiteral("Proxy"));
        if (!enabled(l + QStringLiteral("Enable")) || host.typeId() != QMetaType::QString)
            continue;
        const QVariant port = d.value(l + QStringLiteral("Port"));
        lines.append(l + QStringLiteral("  ") + host.toString() + u':'
                     + QString::number(Plist::isInteger(port) ? port.toLongLong() : 0));
    }
    const QVariant pac = d.value(QStringLiteral("ProxyAutoConfigURLString"));
    if (enabled(QStringLiteral("ProxyAutoConfigEnable")) && pac.typeId() == QMetaType::QString)
        lines.append(L("自动代理（PAC）  {0}", pac.toString()));
    return lines;
}

QList<NetworkTools::Ping> NetworkTools::targets()
{
    return {{QStringLiteral("223.5.5.5"), L("阿里 DNS"), std::nullopt},
            {QStringLiteral("1.1.1.1"), QStringLiteral("Cloudflare"), std::nullopt},
            {QStringLiteral("8.8.8.8"), QStringLiteral("Google DNS"), std::nullopt},
            {QStringLiteral("www.apple.com"), QStringLiteral("Apple"), std::nullopt}};
}

std::optional<double> NetworkTools::averageMs(const QString& pingOutput)
{
    const QString last = pingOutput.split(QStringLiteral(" = ")).last();
    const QStringList parts = last.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    bool ok = false;
    const double ms = parts[1].trimmed().toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

void NetworkTools::runPings()
{
    publish(this, m_pinging, true, &NetworkTools::pingingChanged);
    const QList<Ping> list = targets();
    publish(this, m_pings, list, &NetworkTools::pingsChanged);
    // One target after the other: parallel pings would measure each other.
    (void)QtConcurrent::run(&Pools::tasks(), [list, ping = m_sources.ping, self = QPointer<NetworkTools>(this)] {
        QList<Ping> results = list;
        for (Ping& p : results)
            p.ms = averageMs(ping(p.host));
        MainThread::post(self, [results](NetworkTools* n) {
            publish(n, n->m_pings, results, &NetworkTools::pingsChanged);
            publish(n, n->m_pinging, false, &NetworkTools::pingingChanged);
        });
    });
}

std::optional<QString> NetworkTools::publicIPLine(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("ip")).isString())
        return std::nullopt;
    QStringList place;
    for (const char* key : {"city", "region", "country"})
        if (o.value(QLatin1String(key)).isString())
            place.append(o.value(QLatin1String(key)).toString());
    QStringList parts{o.value(QLatin1String("ip")).toString(), place.join(QStringLiteral(", "))};
    if (o.value(QLatin1String("org")).isString())
        parts.append(o.value(QLatin1String("org")).toString());
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

void NetworkTools::queryPublicIP()
{
    setPublicIP(L("查询中…"));
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(m_ipBase.toString() + QStringLiteral("/json")));
    request.setTransferTimeout(ipRequestLimitMs);
    QNetworkReply* reply = m_net->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // An HTTP error status still carries a body worth reading; only a request
        // that got no answer at all has failed.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && reply->error() != QNetworkReply::OperationCanceledError;
        const QByteArray body = answered ? reply->read(maxReplyBytes + 1) : QByteArray();
        const auto line = body.size() <= maxReplyBytes ? publicIPLine(body) : std::nullopt;
        setPublicIP(line.value_or(L("查询失败")));
    });
}

QString NetworkTools::hostsPath()
{
    return Roots::system(QStringLiteral("/etc/hosts"));
}

QString NetworkTools::backupPath()
{
    return Roots::system(QLatin1String(backupName));
}

// Input the user's programs control: none. The text travels in the script, and
// root installs its own checked copy of it.
QString NetworkTools::saveScript(const QByteArray& text)
{
    const QString hosts = Admin::shellQuote(hostsPath());
    const QString backup = Admin::shellQuote(backupPath());
    AdminScript script;
    // Every step must succeed before the next, so a failed backup or copy is the
    // script's failure. cp writes into the existing file, which keeps working where
    // /etc/hosts is a mount of its own (as in containers).
    script.carry(QStringLiteral("hosts"), text)
        .step(QStringLiteral("{ [ -f ") + backup + QStringLiteral(" ] || cp ") + hosts + u' ' + backup
              + QStringLiteral("; }"))
        .step(QStringLiteral("cp -- ") + AdminScript::own(QStringLiteral("hosts")) + u' ' + hosts)
        .step(QStringLiteral("chmod 644 ") + hosts)
        .step(QStringLiteral("{ ") + flushSteps + QStringLiteral("; }"));
    return script.text();
}

// No input of the user: the backup and the hosts file are root's.
QString NetworkTools::restoreScript()
{
    return QStringLiteral("cp ") + Admin::shellQuote(backupPath()) + u' ' + Admin::shellQuote(hostsPath())
        + QStringLiteral(" && { ") + flushSteps + QStringLiteral("; }");
}

// No input at all.
QString NetworkTools::flushScript()
{
    return flushSteps;
}

void NetworkTools::saveHosts()
{
    const auto error = FS::runAsAdmin(saveScript(m_hosts.toUtf8()));
    setMessage(error ? *error : L("hosts 已保存，原文件备份在 {0}", QString::fromLatin1(backupName)));
    afterAdminStep(error);
}

void NetworkTools::restoreHosts()
{
    const auto error = FS::runAsAdmin(restoreScript());
    setMessage(error ? *error : L("已恢复为修改前的 hosts"));
    afterAdminStep(error);
}

void NetworkTools::flushDNS()
{
    const auto error = FS::runAsAdmin(flushScript());
    setMessage(error ? *error : L("DNS 缓存已刷新"));
}
