#include "Firewall.h"
#include "Fixture.h"
#include "Tools.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The sysfs folder of the block device the fixture's home lies on.
QString homeDevice(const Fixture& fx)
{
    struct stat st {};
    stat(QFile::encodeName(fx.home()).constData(), &st);
    return fx.inRoot(QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)));
}

QByteArray fdesetup()
{
    return Tools::run("/usr/bin/fdesetup", {"status"}).out;
}

} // namespace

TEST(SecurityTools, DiskEncryptionFollowsTheHomesDeviceDownToDmCrypt)
{
    Fixture fx;
    EXPECT_EQ(fdesetup(), "FileVault is Off.\n") << "no device information";

    const QString device = homeDevice(fx);
    Fixture::write(device + "/dm/uuid", "LVM-abc\n");
    Fixture::mkdir(device + "/slaves/dm-0");
    EXPECT_EQ(fdesetup(), "FileVault is Off.\n") << "a volume group on a plain disk";

    Fixture::write(fx.inRoot("/sys/class/block/dm-0/dm/uuid"), "CRYPT-LUKS2-0123-cryptroot\n");
    EXPECT_EQ(fdesetup(), "FileVault is On.\n") << "found through the device below";

    Fixture::write(device + "/dm/uuid", "CRYPT-PLAIN-home\n");
    QFile::remove(fx.inRoot("/sys/class/block/dm-0/dm/uuid"));
    EXPECT_EQ(fdesetup(), "FileVault is On.\n") << "the device itself";

    EXPECT_NE(Tools::run("/usr/bin/fdesetup", {"enable"}).exitStatus, 0);
}

TEST(SecurityTools, DiskEncryptionSurvivesADeviceLoop)
{
    Fixture fx;
    const QString device = homeDevice(fx);
    Fixture::mkdir(device + "/slaves/dm-1");
    Fixture::mkdir(fx.inRoot("/sys/class/block/dm-1/slaves/dm-2"));
    Fixture::mkdir(fx.inRoot("/sys/class/block/dm-2/slaves/dm-1"));
    EXPECT_EQ(fdesetup(), "FileVault is Off.\n");
}

TEST(SecurityTools, FirewallStateComesFromUfw)
{
    Fixture fx;
    const auto state = [] {
        return Tools::run("/usr/libexec/ApplicationFirewall/socketfilterfw", {"--getglobalstate"}).out;
    };
    EXPECT_EQ(state(), "Firewall is disabled. (State = 0)\n") << "neither ufw nor a system bus";
    Fixture::write(fx.inRoot("/etc/ufw/ufw.conf"), "# comment\nENABLED=yes\nLOGLEVEL=low\n");
    EXPECT_EQ(state(), "Firewall is enabled. (State = 1)\n");
    Fixture::write(fx.inRoot("/etc/ufw/ufw.conf"), "ENABLED=no\n");
    EXPECT_EQ(state(), "Firewall is disabled. (State = 0)\n");
}

TEST(SecurityTools, UfwSwitchReading)
{
    const struct {
        QByteArray conf;
        std::optional<bool> on;
    } cases[] = {
        {"ENABLED=yes\n", true},
        {"ENABLED=\"yes\"\n", true},
        {"  ENABLED=YES  \n", true},
        {"ENABLED=no\n", false},
        {"ENABLED=yes\nENABLED=no\n", false},
        {"#ENABLED=yes\n", std::nullopt},
        {"LOGLEVEL=low\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Firewall::ufwEnabled(c.conf), c.on) << c.conf.constData();
}

TEST(SecurityTools, IntegrityProtectionAndGatekeeperAreMissing)
{
    Fixture fx;
    for (const char* tool : {"/usr/bin/csrutil", "/usr/sbin/spctl"}) {
        EXPECT_FALSE(Tools::available(tool)) << tool;
        EXPECT_TRUE(Tools::run(tool, {"status"}).out.isEmpty());
    }
}
