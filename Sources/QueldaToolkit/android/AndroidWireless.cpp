// Wireless debugging: finding the phones that announce it on the local network,
// pairing with a code and connecting the tool to them.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Localization.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "Published.h"

#include <QPointer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// A phone that has just turned wireless debugging on is announced a moment later:
// a fruitless search asks a few times before it gives up.
constexpr int searchRuns = 4;
constexpr auto searchPause = 1500ms;

// The host of "host:port": anything on the network may announce a name, so only an
// address on the host the user paired with is connected to without asking.
QStringView host(QStringView address)
{
    const qsizetype colon = address.lastIndexOf(u':');
    return colon < 0 ? address : address.left(colon);
}

} // namespace

QList<WirelessPhone> AndroidManager::parseMDNS(const QString& listing)
{
    QList<WirelessPhone> phones;
    QHash<QString, qsizetype> position;
    for (const QStringView line : QStringView(listing).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = AdbText::words(line);
        if (w.size() <= 2 || !w[0].startsWith(QLatin1String("adb-")))
            continue;
        auto seen = position.constFind(w[0]);
        if (seen == position.cend()) {
            seen = position.insert(w[0], phones.size());
            phones.append(WirelessPhone{w[0], std::nullopt, std::nullopt});
        }
        WirelessPhone& phone = phones[*seen];
        if (w[1].startsWith(QLatin1String("_adb-tls-pairing")))
            phone.pairing = w[2];
        else if (w[1].startsWith(QLatin1String("_adb-tls-connect")))
            phone.connect = w[2];
    }
    return phones;
}

void AndroidManager::searchWireless(std::function<void()> then)
{
    if (!m_adb)
        return;
    if (then)
        m_afterSearch.push_back(std::move(then));
    if (m_searching)
        return;
    setSearching(true);
    const QString tool = *m_adb;
    const auto limit = m_services.queryLimit;
    const auto sleep = m_services.sleep;
    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, tool, limit, sleep] {
        QList<WirelessPhone> found;
        bool tooOld = false;
        for (int run = 1; run <= searchRuns; ++run) {
            const Output out =
                AndroidManager::run(tool, {QStringLiteral("mdns"), QStringLiteral("services")}, {}, limit);
            // adb before platform tools 30 has no wireless debugging at all: asking
            // again would only say so again.
            tooOld = out.err().contains(QLatin1String("unknown command"));
            found = out.stopped.isEmpty() ? parseMDNS(out.text()) : QList<WirelessPhone>();
            if (tooOld || !found.isEmpty() || run == searchRuns)
                break;
            sleep(searchPause);
        }
        MainThread::post(self, [found, tooOld](AndroidManager* m) { m->finishSearch(found, tooOld); });
    });
}

void AndroidManager::finishSearch(const QList<WirelessPhone>& found, bool tooOld)
{
    publish(this, m_wirelessTooOld, tooOld, &AndroidManager::wirelessTooOldChanged);
    setWirelessPhones(found);
    setSearching(false);
    setSearched(true);
    // A follow-up may start a search of its own; it must not run these again.
    const auto pending = std::exchange(m_afterSearch, {});
    for (const auto& then : pending)
        then();
}

void AndroidManager::noteTooOld(const Output& out)
{
    if (out.err().contains(QLatin1String("unknown command")))
        publish(this, m_wirelessTooOld, true, &AndroidManager::wirelessTooOldChanged);
}

QString AndroidManager::name(const WirelessPhone& phone) const
{
    const QString serial = phone.serial();
    if (const auto known = m_knownModels.constFind(serial); known != m_knownModels.cend())
        return *known;
    // Phones the tool lists under their service name. Of several, the first by name,
    // so the row does not change its title from one drawing to the next.
    std::optional<QString> key;
    for (auto it = m_knownModels.cbegin(); it != m_knownModels.cend(); ++it) {
        if (it.key().startsWith(phone.instance) && (!key || it.key() < *key))
            key = it.key();
    }
    if (key)
        return m_knownModels.value(*key);
    return L("安卓手机（{0}）", serial);
}

bool AndroidManager::isConnected(const WirelessPhone& phone) const
{
    return std::any_of(m_devices.cbegin(), m_devices.cend(), [&phone](const AndroidDevice& d) {
        return d.ready() && ((phone.connect && d.serial == *phone.connect) || d.serial.startsWith(phone.instance));
    });
}

void AndroidManager::pairAndConnect(const WirelessPhone& phone, const QString& code)
{
    if (!phone.pairing || !m_adb)
        return;
    setBusy(L("正在配对…"));
    adbRun({QStringLiteral("pair"), *phone.pairing, code}, false, [this, phone](const Output& out) {
        setBusy(std::nullopt);
        noteTooOld(out);
        if (!out.text().contains(QLatin1String("Successfully"))) {
            setMessage(Message{false,
                               L("配对失败：{0}", lastLine(out))
                                   + L("。配对码过期的话，在手机上重新点“使用配对码配对设备”再搜索。")});
            return;
        }
        setMessage(Message{true, L("配对成功，正在连接…")});
        searchWireless([this, phone] {
            const auto fresh = std::find_if(m_wirelessPhones.cbegin(), m_wirelessPhones.cend(),
                                            [&phone](const WirelessPhone& p) { return p.instance == phone.instance; });
            const WirelessPhone target = fresh != m_wirelessPhones.cend() ? *fresh : phone;
            if (!target.connect || isConnected(target)) {
                refreshDevices();
                return;
            }
            if (host(*target.connect) == host(*phone.pairing)) {
                connectTo(*target.connect);
                return;
            }
            setMessage(
                Message{false,
                        L("配对成功。搜到的连接地址 {0} 和配对地址不是同一台设备，请确认是你的手机后再点“连接”。",
                          *target.connect)});
            refreshDevices();
        });
    });
}

void AndroidManager::pair(const QString& address, const QString& code)
{
    if (!m_adb)
        return;
    setBusy(L("正在配对…"));
    adbRun({QStringLiteral("pair"), address, code}, false, [this](const Output& out) {
        setBusy(std::nullopt);
        noteTooOld(out);
        setMessage(out.text().contains(QLatin1String("Successfully"))
                       ? Message{true, L("配对成功，再填“连接”的地址和端口")}
                       : Message{false, L("配对失败：{0}", lastLine(out))});
    });
}

void AndroidManager::connectTo(const QString& address)
{
    if (!m_adb)
        return;
    setBusy(L("正在连接…"));
    adbRun({QStringLiteral("connect"), address}, false, [this](const Output& out) {
        setBusy(std::nullopt);
        // "already connected to" is success too; "failed to connect to" is not.
        setMessage(out.text().contains(QLatin1String("connected to"))
                       ? Message{true, L("已无线连接")}
                       : Message{false, L("连接失败：{0}", lastLine(out))});
        refreshDevices();
    });
}
