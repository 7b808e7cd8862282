/*
 * Checks how settings and reports of the system become values: name servers, proxies, wireless
 * figures, channels, addresses and ping options. Parsers get literal text, while dnsServers and
 * proxySettings find files or a fake tool below a fixture's root and answer from what is there at
 * the time of the call, so the order of writes within a test matters. The address and loopback
 * ping tests look at the machine they run on. An empty result and no result at all are different
 * answers, and several tests tell them apart.
 */
#include "NetworkState.h"
#include "Fixture.h"
#include "Tools.h"

#include <QFile>

#include <gtest/gtest.h>

using NetworkState::channelOf;
using NetworkState::parseGsettingsProxy;

TEST(NetworkState, NameServersFromResolvConfOrResolvedsOwnList)
{
    Fixture fx;
    // Beside the two valid entries there is a remark after an address, a line disabled by a
    // semicolon, a doubled blank and a nameserver without an address. The addresses come back in
    // file order.
    Fixture::write(fx.inRoot("/etc/resolv.conf"),
                   "# generated\nsearch lan\nnameserver 192.168.1.1 # router\n; nameserver 10.9.9.9\n"
                   "nameserver  2001:db8::1\nnameserver\noptions edns0\n");
    EXPECT_EQ(NetworkState::dnsServers(), (QStringList{"192.168.1.1", "2001:db8::1"}));

    // Only resolved's local stub: the upstream servers resolved itself uses.
    Fixture::write(fx.inRoot("/etc/resolv.conf"), "nameserver 127.0.0.53\noptions edns0 trust-ad\n");
    // Until resolved's own list exists, the stub's address is the answer.
    EXPECT_EQ(NetworkState::dnsServers(), QStringList{"127.0.0.53"});
    Fixture::write(fx.inRoot("/run/systemd/resolve/resolv.conf"), "nameserver 9.9.9.9\nnameserver 1.0.0.1\n");
    EXPECT_EQ(NetworkState::dnsServers(), (QStringList{"9.9.9.9", "1.0.0.1"}));

    // resolved's list is still there, but it is used only when resolv.conf points to the stub;
    // without resolv.conf there are no servers.
    QFile::remove(fx.inRoot("/etc/resolv.conf"));
    EXPECT_TRUE(NetworkState::dnsServers().isEmpty());
}

TEST(NetworkState, DesktopProxySettings)
{
    // Each line holds schema, key and value, with strings in single quotes and numbers bare. The
    // doubled backslash is C++ notation: the parser sees it\'s.lan and has to undo the escape.
    const QString manual = "org.gnome.system.proxy autoconfig-url ''\n"
                           "org.gnome.system.proxy mode 'manual'\n"
                           "org.gnome.system.proxy.http host 'proxy.lan'\n"
                           "org.gnome.system.proxy.http port 3128\n"
                           "org.gnome.system.proxy.https host ''\n"
                           "org.gnome.system.proxy.https port 0\n"
                           "org.gnome.system.proxy.socks host 'it\\'s.lan'\n"
                           "org.gnome.system.proxy.socks port 1080\n";
    const auto d = parseGsettingsProxy(manual);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value("HTTPEnable"), 1);
    EXPECT_EQ(d->value("HTTPProxy"), "proxy.lan");
    EXPECT_EQ(d->value("HTTPPort"), 3128);
    // Enabled, but the empty host of gsettings' default is no proxy.
    EXPECT_EQ(d->value("HTTPSEnable"), 1);
    EXPECT_FALSE(d->contains("HTTPSProxy"));
    EXPECT_EQ(d->value("SOCKSProxy"), "it's.lan");
    EXPECT_FALSE(d->contains("ProxyAutoConfigEnable"));

    const auto pac = parseGsettingsProxy("org.gnome.system.proxy autoconfig-url 'http://wpad/wpad.dat'\n"
                                         "org.gnome.system.proxy mode 'auto'\n"
                                         "org.gnome.system.proxy.http host 'ignored'\n");
    ASSERT_TRUE(pac);
    EXPECT_EQ(pac->value("ProxyAutoConfigEnable"), 1);
    EXPECT_EQ(pac->value("ProxyAutoConfigURLString"), "http://wpad/wpad.dat");
    // The mode decides which keys count: a host left over from manual settings is ignored in auto
    // mode.
    EXPECT_FALSE(pac->contains("HTTPEnable"));

    // Mode none is an answer, an empty map. The message about a missing schema is no answer, so no
    // map comes back and a caller can turn to another source.
    const auto none = parseGsettingsProxy("org.gnome.system.proxy mode 'none'\n");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(parseGsettingsProxy("No such schema “org.gnome.system.proxy”\n"));
}

TEST(NetworkState, ProxyVariables)
{
    QProcessEnvironment env;
    EXPECT_FALSE(NetworkState::proxyFromEnvironment(env));
    // Only host and port are taken from the URL; the user, the password and the final slash are
    // left out.
    env.insert("http_proxy", "http://user:pw@proxy.lan:8080/");
    // Names are read in upper and lower case. Without a port in the value the port key is missing,
    // and no default is filled in.
    env.insert("HTTPS_PROXY", "proxy.lan"); // no scheme, no port
    // The socks5 value in all_proxy fills the SOCKS keys.
    env.insert("all_proxy", "socks5://127.0.0.1:1080");
    const auto d = NetworkState::proxyFromEnvironment(env);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value("HTTPProxy"), "proxy.lan");
    EXPECT_EQ(d->value("HTTPPort"), 8080);
    EXPECT_EQ(d->value("HTTPSProxy"), "proxy.lan");
    EXPECT_FALSE(d->contains("HTTPSPort"));
    EXPECT_EQ(d->value("SOCKSEnable"), 1);
    EXPECT_EQ(d->value("SOCKSPort"), 1080);
}

TEST(NetworkState, DesktopSettingsBeforeTheEnvironment)
{
    Fixture fx;
    // The variable belongs to the whole test process, so it is put back at the end. A null value
    // means that it was not set, which differs from set but empty.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://env.lan:8080");
    // Each call replaces the fake gsettings and asks again. It prints the host in every mode, so
    // only the mode can make the answers differ.
    const auto answer = [&](const QByteArray& mode) {
        fx.fakeTool("/usr/bin/gsettings",
                    "echo \"org.gnome.system.proxy mode '" + mode
                        + "'\"\n"
                          "echo \"org.gnome.system.proxy.http host 'desk.lan'\"\n"
                          "echo \"org.gnome.system.proxy.http port 3128\"");
        return NetworkState::proxySettings().value_or(QVariantMap()).value("HTTPProxy").toString();
    };
    EXPECT_EQ(answer("manual"), "desk.lan");
    // Mode none does not end the search: the environment is asked next, and only without a
    // variable is the answer empty.
    EXPECT_EQ(answer("none"), "env.lan");
    qunsetenv("http_proxy");
    EXPECT_EQ(answer("none"), "");
    if (!saved.isNull())
        qputenv("http_proxy", saved);
}

TEST(NetworkState, ChannelsOfFrequencies)
{
    // The second number is the band, needed because channel 1 exists at both 2412 and 5955 MHz.
    // Channels lie 5 MHz apart: (2472 - 2407) / 5 = 13, (5180 - 5000) / 5 = 36, (6115 - 5950) / 5
    // = 33. 2484 is the exception, as the first rule would not give 14. Frequencies outside these
    // bands have no channel.
    const struct {
        int mhz;
        std::optional<std::pair<int, int>> channel;
    } cases[] = {
        {2412, std::pair{1, 1}},  {2472, std::pair{13, 1}},  {2484, std::pair{14, 1}},
        {5180, std::pair{36, 2}}, {5825, std::pair{165, 2}}, {5955, std::pair{1, 3}},
        {6115, std::pair{33, 3}}, {0, std::nullopt},         {60480, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(channelOf(c.mhz), c.channel) << c.mhz;
}

TEST(NetworkState, SignalAndNoiseFromProcNetWireless)
{
    const QByteArray text = "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
                            " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
                            "wlan0: 0000   54.  -56.  -92        0      0      0      0      0        0\n"
                            "wlp2s0: 0000   40.  -70.  -256        0      0      0      0      0        0\n";
    // Two heading lines come first, and the figures end in a dot that is not part of the number.
    EXPECT_EQ(NetworkState::parseWireless(text, "wlan0"), (std::pair{-56, -92}));
    // -256: the driver reports no noise figure.
    EXPECT_EQ(NetworkState::parseWireless(text, "wlp2s0"), (std::pair{-70, 0}));
    // The name has to match as a whole, not just as the beginning of wlan0; a line without
    // readable figures gives no result either.
    EXPECT_FALSE(NetworkState::parseWireless(text, "wlan"));
    EXPECT_FALSE(NetworkState::parseWireless("wlan0: 0000 x\n", "wlan0"));
}

TEST(NetworkState, AddressesOfThisMachine)
{
    // The loopback interface always has 127.0.0.1.
    const auto entries = NetworkState::addresses();
    ASSERT_TRUE(entries);
    bool loopback = false;
    // The loopback interface may have further addresses, such as an IPv6 one, so one matching
    // entry is enough.
    for (const auto& e : *entries)
        loopback |= e.name == "lo" && e.numeric == QStringLiteral("127.0.0.1");
    EXPECT_TRUE(loopback);
}

TEST(NetworkState, PingOptionsForLinux)
{
    // For ping on Linux -t sets the time to live, and the limit for the whole run is -w, so the
    // option is renamed and its value kept.
    EXPECT_EQ(Tools::pingArguments({"-c", "3", "-t", "4", "8.8.8.8"}), (QStringList{"-c", "3", "-w", "4", "8.8.8.8"}));
    // A value or a host that reads "-t" is left alone.
    EXPECT_EQ(Tools::pingArguments({"-c", "-t", "-t"}), (QStringList{"-c", "-t", "-t"}));
}

TEST(NetworkState, PingOfLoopbackPrintsTheSummaryLine)
{
    if (!QFile::exists("/usr/bin/ping"))
        GTEST_SKIP() << "iputils-ping is not installed";
    const Process::Result r = Tools::run("/sbin/ping", {"-c", "1", "-t", "2", "127.0.0.1"});
    ASSERT_TRUE(r.started);
    // ping prints this line only after at least one reply, so it also shows that loopback
    // answered.
    EXPECT_TRUE(r.out.contains("rtt min/avg/max/mdev = ")) << r.out.constData();
}
