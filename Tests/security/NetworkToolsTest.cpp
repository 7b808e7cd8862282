#include "NetworkTools.h"
#include "FixedSources.h"
#include "Fixture.h"
#include "LoopbackHttpServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/socket.h>

using Entry = NetworkState::AddressEntry;

namespace {

Entry v4(const QString& name, const QString& address)
{
    return {name, AF_INET, address};
}
Entry v6(const QString& name, const QString& address)
{
    return {name, AF_INET6, address};
}

} // namespace

TEST(NetworkTools, InterfacesOrderNamesAndLeftOuts)
{
    const QList<Entry> entries{
        v4("lo0", "127.0.0.1"),           v6("lo0", "::1"),         v4("en2", "10.0.2.5"),
        v6("en10", "fe80::1%en10"), // link-local only
        v4("en1", "192.168.1.20"),        v6("en1", "fe80::2%en1"), v6("en1", "2001:db8::20"),
        {"en1", 17, std::nullopt},      // a link-layer entry
        {"en1", AF_INET, std::nullopt}, // a failed conversion
        v4("en10", "172.16.0.3"),         v4("utun0", "10.8.0.2"),  v4("en0", "192.168.1.10"),
        v4("lo1", "203.0.113.7"), // a second loopback with a routable address
        v6("bridge0", "fe80::3%bridge0"),
    };
    const QList<std::pair<QString, QString>> names{
        {"en0", "Wired connection 1"}, {"en1", "Home"}, {"en0", "Office LAN"}, {"", "nameless"}, {"en2", ""}};
    NetworkTools n(fixedSources(entries, names));
    n.refresh();
    QStringList shown;
    for (const auto& i : n.interfaces())
        shown << i.bsd + '|' + i.name + '|' + i.addresses.join(',');
    EXPECT_EQ(shown,
              (QStringList{"en0|Office LAN|192.168.1.10", "en1|Home|192.168.1.20,2001:db8::20", "en10|en10|172.16.0.3",
                           "en2|en2|10.0.2.5", "lo1|lo1|203.0.113.7", "utun0|VPN 隧道|10.8.0.2"}));

    NetworkTools::Sources failing = fixedSources();
    failing.addresses = [] { return std::optional<QList<Entry>>(); };
    EXPECT_TRUE(NetworkTools(failing).readInterfaces().isEmpty());
}

TEST(NetworkTools, WiFiStates)
{
    using Link = NetworkState::WiFiLink;
    Link associated;
    associated.powerOn = true;
    associated.rssi = -61;
    associated.noise = -92;
    associated.hasChannel = true;
    associated.channelNumber = 36;
    associated.channelBand = 2;
    associated.ssid = "Home <b>Net</b>";
    associated.transmitRate = 866.7;

    Link off = associated;
    off.powerOn = false;
    Link notAssociated = associated;
    notAssociated.rssi = 0;
    Link noSsid = associated;
    noSsid.ssid.reset();
    Link bandZero = associated;
    bandZero.channelBand = 0;
    Link noChannel = associated;
    noChannel.hasChannel = false;

    const struct {
        const char* name;
        std::optional<Link> link;
        std::optional<NetworkTools::WiFi> wifi;
    } cases[] = {
        {"no interface", std::nullopt, std::nullopt},
        {"off", off, std::nullopt},
        {"not associated", notAssociated, std::nullopt},
        {"associated", associated, NetworkTools::WiFi{"Home <b>Net</b>", -61, -92, 36, "5 GHz", 866.7}},
        {"no ssid", noSsid, NetworkTools::WiFi{std::nullopt, -61, -92, 36, "5 GHz", 866.7}},
        {"band 0", bandZero, NetworkTools::WiFi{"Home <b>Net</b>", -61, -92, 36, "—", 866.7}},
        {"no channel", noChannel, NetworkTools::WiFi{"Home <b>Net</b>", -61, -92, 0, "—", 866.7}},
    };
    for (const auto& c : cases) {
        NetworkTools::Sources s = fixedSources();
        s.wifi = [link = c.link] { return link; };
        EXPECT_EQ(NetworkTools(s).readWiFi(), c.wifi) << c.name;
    }
}

TEST(NetworkTools, ProxyLines)
{
    const QVariantMap settings{
        {"HTTPEnable", 1},
        {"HTTPProxy", "proxy.lan"},
        {"HTTPPort", 3128},
        {"HTTPSEnable", 1},
        {"HTTPSPort", 443}, // enabled without a host
        {"SOCKSEnable", 1},
        {"SOCKSProxy", "socks.lan"}, // a host without a port
        {"ProxyAutoConfigEnable", 1},
        {"ProxyAutoConfigURLString", "http://wpad/wpad.dat"},
    };
    EXPECT_EQ(NetworkTools::proxyLines(settings),
              (QStringList{"HTTP  proxy.lan:3128", "SOCKS  socks.lan:0", "自动代理（PAC）  http://wpad/wpad.dat"}));

    // Only the number 1 enables a row.
    const QVariantMap disabled{{"HTTPEnable", "1"},
                               {"HTTPProxy", "a"},
                               {"HTTPSEnable", 2},
                               {"HTTPSProxy", "b"},
                               {"SOCKSProxy", "c"},
                               {"ProxyAutoConfigEnable", 0},
                               {"ProxyAutoConfigURLString", "u"}};
    EXPECT_TRUE(NetworkTools::proxyLines(disabled).isEmpty());
    EXPECT_TRUE(NetworkTools::proxyLines(std::nullopt).isEmpty());
}

TEST(NetworkTools, RefreshReadsDnsAndHostsText)
{
    Fixture fx;
    NetworkTools::Sources s = fixedSources();
    s.dns = [] { return QStringList{"192.168.1.1", "2001:db8::1"}; };
    NetworkTools n(s);
    const auto refreshed = [&] {
        n.refresh();
        EXPECT_TRUE(waitFor([&] { return !n.hostsLoading(); }));
        return n.hosts();
    };
    const QString hosts = fx.inRoot("/etc/hosts");
    Fixture::write(hosts, "127.0.0.1 localhost\n");
    EXPECT_EQ(refreshed(), "127.0.0.1 localhost\n");
    EXPECT_EQ(n.dns(), (QStringList{"192.168.1.1", "2001:db8::1"}));

    // Not UTF-8, then missing: both read as an empty text.
    Fixture::write(hosts, "127.0.0.1 \xff\xfe\n");
    EXPECT_EQ(refreshed(), "");
    QFile::remove(hosts);
    EXPECT_EQ(refreshed(), "");

    // Unsaved edits give way to the file.
    n.setHosts("edited");
    Fixture::write(hosts, "10.0.0.1 nas\n");
    EXPECT_EQ(refreshed(), "10.0.0.1 nas\n");
}

TEST(NetworkTools, AverageOfPingSummaries)
{
    const struct {
        const char* output;
        std::optional<double> ms;
    } cases[] = {
        {"3 packets transmitted, 3 packets received, 0.0% packet loss\n"
         "round-trip min/avg/max/stddev = 11.120/12.345/13.002/0.771 ms\n",
         12.345},
        {"3 packets transmitted, 3 received, 0% packet loss, time 2003ms\n"
         "rtt min/avg/max/mdev = 0.031/0.047/0.060/0.012 ms\n",
         0.047},
        {"3 packets transmitted, 0 received, 100% packet loss, time 4001ms\n\n", std::nullopt},
        {"", std::nullopt},
        {"PING a (1.2.3.4): 56 data bytes\nsummary = 12 ms\n", std::nullopt}, // " = " but one piece
        {"x = a/b/c\n", std::nullopt},                                        // not a number
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkTools::averageMs(QString::fromUtf8(c.output)), c.ms) << c.output;
}

TEST(NetworkTools, PingsArriveTogetherInTargetOrder)
{
    NetworkTools::Sources s = fixedSources();
    s.ping = [](const QString& host) {
        if (host == "1.1.1.1")
            return QStringLiteral("3 packets transmitted, 0 received, 100% packet loss\n");
        if (host == "www.apple.com")
            return QString(); // does not resolve
        return QStringLiteral("rtt min/avg/max/mdev = 10.0/%1/30.0/1.0 ms\n")
            .arg(host == "223.5.5.5" ? "20.5" : "79.6");
    };
    NetworkTools n(s);
    QSignalSpy pings(&n, &NetworkTools::pingsChanged);
    n.runPings();
    EXPECT_TRUE(n.pinging());
    ASSERT_EQ(n.pings().size(), 4);
    for (const auto& p : n.pings())
        EXPECT_FALSE(p.ms);
    ASSERT_TRUE(waitFor([&] { return !n.pinging(); }));
    EXPECT_EQ(pings.count(), 2); // the waiting rows, then all four results at once
    const QList<NetworkTools::Ping> expected{{"223.5.5.5", "阿里 DNS", 20.5},
                                             {"1.1.1.1", "Cloudflare", std::nullopt},
                                             {"8.8.8.8", "Google DNS", 79.6},
                                             {"www.apple.com", "Apple", std::nullopt}};
    EXPECT_EQ(n.pings(), expected);
}

TEST(NetworkTools, PingToolGetsTheMacOptions)
{
    Fixture fx;
    fx.fakeTool("/sbin/ping",
                "echo \"$@\" >> \"$QUELDA_SYSTEM_ROOT/ping.log\"\n"
                "echo 'round-trip min/avg/max/stddev = 1.0/2.0/3.0/0.5 ms'");
    NetworkTools::Sources s = fixedSources();
    s.ping = NetworkTools::Sources::system().ping;
    NetworkTools n(s);
    n.runPings();
    ASSERT_TRUE(waitFor([&] { return !n.pinging(); }));
    QFile log(fx.inRoot("/ping.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "-c 3 -t 4 223.5.5.5\n-c 3 -t 4 1.1.1.1\n-c 3 -t 4 8.8.8.8\n-c 3 -t 4 www.apple.com\n");
    EXPECT_EQ(n.pings().value(3).ms, 2.0);
}

TEST(NetworkTools, PublicAddressLines)
{
    const struct {
        int status;
        QByteArray body;
        QString line;
    } cases[] = {
        {200, R"({"ip":"203.0.113.9","city":"Hangzhou","region":"Zhejiang","country":"CN","org":"AS4134 Chinanet"})",
         "203.0.113.9 · Hangzhou, Zhejiang, CN · AS4134 Chinanet"},
        {200, R"({"ip":"203.0.113.9"})", "203.0.113.9"},
        {200, R"({"ip":"203.0.113.9","country":"CN","org":"AS1"})", "203.0.113.9 · CN · AS1"},
        {200, R"({"ip":"203.0.113.9","city":"","region":"Zhejiang","country":"CN"})", "203.0.113.9 · , Zhejiang, CN"},
        {200, R"({"ip":"203.0.113.9","city":7,"org":null})", "203.0.113.9"},
        {200, "<html>rate limited</html>", "查询失败"},
        {200, R"(["203.0.113.9"])", "查询失败"},
        {200, R"({"ip":42})", "查询失败"},
        {429, R"({"ip":"203.0.113.9","error":"rate limited"})", "203.0.113.9"},
        {404, R"({"error":"not found"})", "查询失败"},
    };
    NetworkTools n(fixedSources());
    for (const auto& c : cases) {
        LoopbackHttpServer server;
        server.status = c.status;
        server.replyBody = c.body;
        n.setIPServiceBase(QUrl(server.url(QString())));
        n.queryPublicIP();
        EXPECT_EQ(n.publicIP(), QStringLiteral("查询中…"));
        ASSERT_TRUE(waitFor([&] { return n.publicIP() != QStringLiteral("查询中…"); })) << c.body.constData();
        EXPECT_EQ(n.publicIP(), c.line) << c.body.constData();
        EXPECT_TRUE(server.requestHead.startsWith("GET /json HTTP/1.1"));
    }
}

TEST(NetworkTools, PublicAddressFailsWithoutAService)
{
    NetworkTools n(fixedSources());
    quint16 port = 0;
    {
        LoopbackHttpServer closed; // a port that nobody listens on afterwards
        port = closed.serverPort();
    }
    n.setIPServiceBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    n.queryPublicIP();
    ASSERT_TRUE(waitFor([&] { return n.publicIP() != QStringLiteral("查询中…"); }));
    EXPECT_EQ(n.publicIP(), QStringLiteral("查询失败"));
}
