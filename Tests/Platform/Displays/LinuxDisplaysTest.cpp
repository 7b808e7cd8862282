#include "LinuxDisplays.h"
#include "DisplaySleep.h"
#include "Edid.h"
#include "Fixture.h"
#include "PrivateBus.h"
#include "XServer.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

// The user's login session: records each brightness it is asked to set.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    QStringList set;

public slots:
    void SetBrightness(const QString& subsystem, const QString& name, uint value)
    {
        set.append(QStringLiteral("%1 %2 %3").arg(subsystem, name).arg(value));
    }
};

namespace {

// An EDID base block of the given maker ("APP", "DEL", …) and serial number.
QByteArray edid(const char maker[3], quint8 serial)
{
    QByteArray block(128, '\0');
    const char header[8] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    block.replace(0, 8, QByteArray(header, 8));
    const quint16 code = quint16((maker[0] - '@') << 10 | (maker[1] - '@') << 5 | (maker[2] - '@'));
    block[8] = char(code >> 8);
    block[9] = char(code & 0xFF);
    block[12] = char(serial);
    quint8 sum = 0;
    for (qsizetype i = 0; i < 127; ++i)
        sum += quint8(block[i]);
    block[127] = char(quint8(-sum));
    return block;
}

// A connector of card0 under the fixture root's /sys/class/drm, with its EDID and,
// when given, the I2C adapter its "ddc" link names.
void connector(const Fixture& fx, const QString& name, const QByteArray& monitor, const QString& adapter = {})
{
    const QString dir = fx.inRoot("/sys/devices/pci0000:00/card0/card0-" + name);
    Fixture::write(dir + "/edid", monitor);
    Fixture::write(dir + "/status", "connected\n");
    Fixture::mkdir(fx.inRoot("/sys/class/drm"));
    Fixture::symlink("../../devices/pci0000:00/card0/card0-" + name, fx.inRoot("/sys/class/drm/card0-" + name));
    if (!adapter.isEmpty()) {
        Fixture::mkdir(fx.inRoot("/sys/devices/pci0000:00/" + adapter));
        Fixture::symlink("../../" + adapter, dir + "/ddc");
    }
}

// A backlight of the given kind, belonging to a connector's device or to none.
void backlight(const Fixture& fx, const QString& name, const QByteArray& type, const QByteArray& level,
               const QByteArray& max, const QString& connectorName = {})
{
    const QString dir = fx.inRoot("/sys/class/backlight/" + name);
    Fixture::write(dir + "/type", type + "\n");
    Fixture::write(dir + "/actual_brightness", level + "\n");
    Fixture::write(dir + "/max_brightness", max + "\n");
    if (!connectorName.isEmpty())
        Fixture::symlink("../../../devices/pci0000:00/card0/card0-" + connectorName, dir + "/device");
}

LinuxDisplays displays(QList<LinuxDisplays::Output> outputs)
{
    return LinuxDisplays([outputs] { return outputs; }, QDBusConnection(QStringLiteral("none")));
}

} // namespace

TEST(Edid, MakerCodeOfAValidBaseBlockOnly)
{
    EXPECT_EQ(Edid::vendor(edid("APP", 1)), 0x0610);
    EXPECT_EQ(Edid::vendor(edid("DEL", 1)), 0x10AC);
    EXPECT_FALSE(Edid::vendor(edid("APP", 1).left(127)));
    QByteArray broken = edid("APP", 1);
    broken[3] = 0;
    EXPECT_FALSE(Edid::vendor(broken));
    // A block garbled on the way no longer adds up.
    QByteArray garbled = edid("DEL", 1);
    garbled[9] = char(0x10);
    EXPECT_FALSE(Edid::vendor(garbled));
    EXPECT_FALSE(Edid::sameMonitor(garbled, garbled));
    EXPECT_FALSE(Edid::vendor({}));
    EXPECT_TRUE(Edid::sameMonitor(edid("DEL", 3), edid("DEL", 3) + QByteArray(128, 'x')));
    EXPECT_FALSE(Edid::sameMonitor(edid("DEL", 3), edid("DEL", 4)));
}

TEST(LinuxDisplays, OutputsMeetTheirConnectorsBacklightAndChannel)
{
    Fixture fx;
    connector(fx, "eDP-1", edid("BOE", 1));
    connector(fx, "HDMI-A-1", edid("APP", 2), "i2c-5");
    connector(fx, "DP-1", edid("DEL", 3), "i2c-7");
    backlight(fx, "intel_backlight", "raw", "600", "1200", "eDP-1");
    // The driver names HDMI differently from the kernel; the EDID still matches.
    LinuxDisplays d = displays({{0x41, "eDP-1", edid("BOE", 1)},
                                {0x42, "HDMI-1", edid("APP", 2)},
                                {0x43, "DP-1", edid("DEL", 3)},
                                {0x44, "VIRTUAL-1", {}}});
    const QList<Displays::Online> online = d.onlineDisplays();
    ASSERT_EQ(online.size(), 4);
    EXPECT_EQ(online[0].id, 0x41u);
    EXPECT_TRUE(online[0].builtIn);
    EXPECT_EQ(online[0].backlight, "intel_backlight");
    EXPECT_TRUE(online[0].ddc.isEmpty());

    EXPECT_FALSE(online[1].builtIn);
    EXPECT_EQ(online[1].vendor, 0x0610);
    EXPECT_EQ(online[1].connector, "HDMI-1");
    EXPECT_EQ(online[1].ddc, fx.inRoot("/dev/i2c-5"));
    EXPECT_TRUE(online[1].backlight.isEmpty());

    EXPECT_EQ(online[2].vendor, 0x10AC);
    EXPECT_EQ(online[2].ddc, fx.inRoot("/dev/i2c-7"));

    // An output the kernel does not list is shown all the same, with nothing to drive.
    EXPECT_EQ(online[3].vendor, 0);
    EXPECT_TRUE(online[3].ddc.isEmpty());
    EXPECT_FALSE(online[3].builtIn);

    EXPECT_EQ(d.brightness("intel_backlight"), 0.5f);
}

TEST(LinuxDisplays, TheBuiltInPanelTakesTheKernelsPreferredBacklight)
{
    Fixture fx;
    connector(fx, "eDP-1", edid("BOE", 1));
    backlight(fx, "intel_backlight", "raw", "10", "100", "eDP-1");
    backlight(fx, "acpi_video0", "firmware", "3", "4");
    const auto online = displays({{0x41, "eDP-1", edid("BOE", 1)}}).onlineDisplays();
    ASSERT_EQ(online.size(), 1);
    EXPECT_EQ(online[0].backlight, "acpi_video0");
}

TEST(LinuxDisplays, NoBacklightNoBrightnessAndHostileEntriesAreIgnored)
{
    Fixture fx;
    connector(fx, "LVDS-1", edid("AUO", 1), "i2c-../../etc");
    connector(fx, "DP-2", edid("GSM", 2), "not-an-adapter");
    backlight(fx, "broken", "raw", "lots", "100", "LVDS-1");
    backlight(fx, "zero", "platform", "5", "0");
    LinuxDisplays d = displays({{1, "LVDS-1", edid("AUO", 1)}, {2, "DP-2", edid("GSM", 2)}});
    const auto online = d.onlineDisplays();
    ASSERT_EQ(online.size(), 2);
    EXPECT_TRUE(online[0].builtIn);
    EXPECT_TRUE(online[0].ddc.isEmpty());
    EXPECT_TRUE(online[1].ddc.isEmpty());
    EXPECT_FALSE(d.brightness(online[0].backlight));
    EXPECT_FALSE(d.brightness("zero"));
    EXPECT_FALSE(d.brightness("../intel_backlight"));
    EXPECT_FALSE(d.brightness("missing"));
    // Without an X server there are no outputs, whatever the kernel lists.
    EXPECT_TRUE(displays({}).onlineDisplays().isEmpty());
}

TEST(LinuxDisplays, ABacklightIsSetThroughTheLoginSessionOnItsOwnScale)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    Fixture fx;
    backlight(fx, "intel_backlight", "raw", "600", "1200");
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    FakeSession session;
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/login1/session/auto"), &session,
                                        QDBusConnection::ExportAllSlots));
    LinuxDisplays d([] { return QList<LinuxDisplays::Output>(); }, bus.connect(QStringLiteral("app")));
    d.setBrightness("intel_backlight", 0.25f);
    d.setBrightness("intel_backlight", 1.5f);
    d.setBrightness("../intel_backlight", 0.5f);
    d.setBrightness("missing", 0.5f);
    // A last valid request: the ones refused before it would have come first.
    d.setBrightness("intel_backlight", 0.5f);
    ASSERT_TRUE(waitFor([&] { return session.set.size() >= 3; }));
    EXPECT_EQ(session.set, (QStringList{"backlight intel_backlight 300", "backlight intel_backlight 1200",
                                        "backlight intel_backlight 600"}));
}

TEST(LinuxDisplays, TheXServersConnectedOutputsInItsOrder)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.name());
    const QList<LinuxDisplays::Output> outputs = LinuxDisplays::randrOutputs();
    qputenv("DISPLAY", saved);
    // The virtual server has one output, named as its screen, without an EDID.
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_NE(outputs[0].id, 0u);
    EXPECT_FALSE(outputs[0].name.isEmpty());
    EXPECT_TRUE(outputs[0].edid.isEmpty());
    qunsetenv("DISPLAY");
    EXPECT_TRUE(LinuxDisplays::randrOutputs().isEmpty());
    qputenv("DISPLAY", saved);
}

TEST(DisplaySleep, DisplaySleepNowTurnsTheDisplaysOffWhereTheServerCan)
{
    // Nothing else of the power settings exists here.
    EXPECT_EQ(DisplaySleep::pmset({"sleepnow"}), 1);
    EXPECT_EQ(DisplaySleep::pmset({"displaysleepnow", "now"}), 1);
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.name());
    Display* display = XOpenDisplay(server.name());
    ASSERT_TRUE(display);
    int event = 0, error = 0;
    if (!DPMSQueryExtension(display, &event, &error)) {
        // A server without display power management cannot do it, and says so.
        EXPECT_EQ(DisplaySleep::pmset({"displaysleepnow"}), 1);
    } else {
        EXPECT_EQ(DisplaySleep::pmset({"displaysleepnow"}), 0);
        CARD16 level = 0;
        BOOL enabled = False;
        DPMSInfo(display, &level, &enabled);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(level, DPMSModeOff);
    }
    XCloseDisplay(display);
    qputenv("DISPLAY", saved);
}

#include "LinuxDisplaysTest.moc"
