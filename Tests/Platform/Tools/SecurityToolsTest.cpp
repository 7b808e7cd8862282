/*
 * Checks the Linux answers to four macOS commands by running them through Tools::run and comparing
 * the exact output with what prepared system files should lead to. The Fixture has to exist before
 * a tool runs, because those files are written below its root. Several tests change the files and
 * run the tool again, so an answer remembered from an earlier run would fail. Two table tests
 * bypass the tools and hand text straight to the parsers in Firewall.
 */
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
    // Sysfs lists block devices by major:minor, so a home on device 8:1 gives /sys/dev/block/8:1
    // below the fixture's root. The number belongs to the real file system, the folder to the
    // fixture.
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
    // The home's device is a mapped one without encryption, and dm-0 below it has no uuid file
    // yet, so the search must end there with Off.
    Fixture::write(device + "/dm/uuid", "LVM-abc\n");
    Fixture::mkdir(device + "/slaves/dm-0");
    EXPECT_EQ(fdesetup(), "FileVault is Off.\n") << "a volume group on a plain disk";

    // The slaves folder supplies just the name dm-0; its uuid is looked up under /sys/class/block.
    // The upper device still says LVM, so On can come only from the one below.
    Fixture::write(fx.inRoot("/sys/class/block/dm-0/dm/uuid"), "CRYPT-LUKS2-0123-cryptroot\n");
    EXPECT_EQ(fdesetup(), "FileVault is On.\n") << "found through the device below";

    // The roles are swapped: once the lower uuid is removed, On rests on the home's own device.
    // CRYPT-PLAIN counts as encryption just as CRYPT-LUKS2 does.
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
    // This closes the loop: the home's device leads to dm-1, dm-1 to dm-2, and dm-2 back to dm-1.
    // No uuid exists on the way, so a search that neither remembers visited devices nor limits its
    // depth would never return.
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
    // The switch is one key among others, so the comment before it and LOGLEVEL after it must not
    // disturb the reading.
    Fixture::write(fx.inRoot("/etc/ufw/ufw.conf"), "# comment\nENABLED=yes\nLOGLEVEL=low\n");
    EXPECT_EQ(state(), "Firewall is enabled. (State = 1)\n");
    Fixture::write(fx.inRoot("/etc/ufw/ufw.conf"), "ENABLED=no\n");
    EXPECT_EQ(state(), "Firewall is disabled. (State = 0)\n");
}

// Debian's own firewall is an nftables ruleset: the kernel's where nft may list it,
// else the file the enabled service loads; ufw switched off does not hide it.
TEST(SecurityTools, FirewallStateComesFromAnNftablesRuleset)
{
    Fixture fx;
    const auto state = [] {
        return Tools::run("/usr/libexec/ApplicationFirewall/socketfilterfw", {"--getglobalstate"}).out;
    };
    // The input chain drops by policy and accepts only established traffic, so this table counts
    // as a firewall wherever it is read from.
    const QByteArray dropping = "table inet filter {\n\tchain input {\n\t\ttype filter hook input priority filter; "
                                "policy drop;\n\t\tct state established,related accept\n\t}\n}\n";
    Fixture::write(fx.inRoot("/etc/ufw/ufw.conf"), "ENABLED=no\n");
    Fixture::write(fx.inRoot("/etc/nftables.conf"), "#!/usr/sbin/nft -f\nflush ruleset\n" + dropping);
    EXPECT_EQ(state(), "Firewall is disabled. (State = 0)\n") << "the service that loads the file is not enabled";
    // Systemd marks a unit as enabled by a link in a target's wants folder. This link is all that
    // changes between the two checks, so the ruleset file alone is not enough.
    Fixture::symlink("/lib/systemd/system/nftables.service",
                     fx.inRoot("/etc/systemd/system/sysinit.target.wants/nftables.service"));
    EXPECT_EQ(state(), "Firewall is enabled. (State = 1)\n");

    // The kernel's ruleset, where it can be listed, is what filters now.
    fx.fakeTool("/usr/sbin/nft", "[ \"$*\" = 'list ruleset' ] && printf 'table ip nat {\\n}\\n'");
    // The listing holds only an empty nat table, so the answer is disabled although the enabled
    // file still drops. The check covers the arguments too: with anything but "list ruleset" the
    // fake nft exits with 1, which would bring the file's answer back.
    EXPECT_EQ(state(), "Firewall is disabled. (State = 0)\n");
    // Refused (not an administrator): the file again.
    fx.fakeTool("/usr/sbin/nft", "echo 'Operation not permitted' >&2; exit 1");
    EXPECT_EQ(state(), "Firewall is enabled. (State = 1)\n");
}

TEST(SecurityTools, NftablesRulesetsThatFilterIncomingConnections)
{
    // A ruleset filters when its input hook drops by policy, or when a drop or reject is found in
    // that chain or in one it jumps to. The chain "blocked" shows the difference: the same drop
    // rule counts when input jumps there and not when input is empty. Unbalanced braces give false
    // even with "policy drop" in the text.
    const struct {
        const char* ruleset;
        bool filters;
    } cases[] = {
        // Debian's default file: hooks with nothing in them.
        {"flush ruleset\ntable inet filter {\n\tchain input {\n\t\ttype filter hook input priority filter;\n\t}\n"
         "\tchain forward {\n\t\ttype filter hook forward priority filter;\n\t}\n}\n",
         false},
        {"table ip filter { chain INPUT { type filter hook input priority 0; policy drop; } }", true},
        {"table ip6 f {\n chain in {\n  type filter hook input priority 0\n  policy accept\n"
         "  tcp dport { 22, 80 } accept\n  counter reject with icmpx type admin-prohibited\n }\n}\n",
         true},
        // A rule of another chain the input chain jumps to.
        {"table inet fw {\n chain input { type filter hook input priority 0; policy accept; iif lo accept; jump "
         "blocked; }\n chain blocked { ip saddr 10.0.0.0/8 drop }\n}\n",
         true},
        {"table inet fw {\n chain blocked { ip saddr 10.0.0.0/8 drop }\n chain input { type filter hook input priority 0; "
         "}\n}\n",
         false},
        // Outgoing traffic, other families, and words in comments and strings are not incoming filters.
        {"table inet f { chain output { type filter hook output priority 0; policy drop; } }", false},
        {"table bridge f { chain input { type filter hook input priority 0; policy drop; } }", false},
        {"table inet f { chain input { type filter hook input priority 0; # policy drop;\n "
         "comment \"drop everything\"; } }",
         false},
        {"", false},
        {"}}}{{ chain input { type filter hook input ; policy drop", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Firewall::nftablesFilters(c.ruleset), c.filters) << c.ruleset;
}

TEST(SecurityTools, UfwSwitchReading)
{
    // An empty optional means that the file does not set the switch, which is distinct from
    // switched off. Quotes, letter case and surrounding spaces do not matter, and the last setting
    // wins: yes followed by no reads as false.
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

TEST(SecurityTools, IntegrityProtectionIsSecureBootOrTheKernelsLockdown)
{
    const auto status = [] { return Tools::run("/usr/bin/csrutil", {"status"}).out; };
    const QByteArray on = "System Integrity Protection status: enabled.\n";
    const QByteArray off = "System Integrity Protection status: disabled.\n";
    // A file in efivars starts with four bytes of attributes, and the value follows. So the fifth
    // byte decides: 1 is on, 0 is off, and a file of just four bytes has no value and is off.
    const QString variable = "/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";
    // The kernel lists all its lockdown modes and puts the active one in brackets, so the word
    // "integrity" alone proves nothing. A bracketed mode other than none is enough even where
    // Secure Boot is off.
    const QString lockdown = "/sys/kernel/security/lockdown";
    const struct {
        // The rows pass an explicit length because the data contains zero bytes, at which a plain
        // C string would end.
        QByteArray secureBoot; // empty: no variable
        QByteArray lockdown;   // empty: no file
        QByteArray expected;
    } cases[] = {
        {{}, {}, off},
        {QByteArray("\x06\0\0\0\x01", 5), {}, on},
        {QByteArray("\x06\0\0\0\x00", 5), {}, off},
        {QByteArray("\x06\0\0\0", 4), {}, off},
        {{}, "[none] integrity confidentiality\n", off},
        {{}, "none [integrity] confidentiality\n", on},
        {QByteArray("\x06\0\0\0\x00", 5), "none integrity [confidentiality]\n", on},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // A new fixture for each row keeps the variable or lockdown file of one row from deciding
        // the next.
        Fixture fx;
        if (!c.secureBoot.isEmpty())
            Fixture::write(fx.inRoot(variable), c.secureBoot);
        if (!c.lockdown.isEmpty())
            Fixture::write(fx.inRoot(lockdown), c.lockdown);
        EXPECT_EQ(status(), c.expected);
    }
    EXPECT_NE(Tools::run("/usr/bin/csrutil", {"disable"}).exitStatus, 0);
}

TEST(SecurityTools, GatekeeperIsAptAcceptingOnlySignedSources)
{
    const auto status = [] { return Tools::run("/usr/sbin/spctl", {"--status"}).out; };
    const QByteArray on = "assessments enabled\n";
    const QByteArray off = "assessments disabled\n";
    const QString signedLine = "deb http://deb.example/debian bookworm main\n";
    // One lax setting in any file apt reads turns the answer off, but it has to be in force.
    // Commented lines, a stanza with "Enabled: no" and files whose suffix apt skips, such as
    // .disabled or .bak, leave it on.
    const struct {
        QString file;
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        {"/etc/apt/sources.list", signedLine.toUtf8(), on},
        {"/etc/apt/sources.list", "deb [arch=amd64 trusted=yes] http://local/ ./\n", off},
        {"/etc/apt/sources.list", "# deb [trusted=yes] http://local/ ./\ndeb [trusted=no] http://x/ y z\n", on},
        {"/etc/apt/sources.list.d/local.list", "deb [ trusted=yes ] file:/srv/repo ./\n", off},
        {"/etc/apt/sources.list.d/local.list.disabled", "deb [trusted=yes] file:/srv/repo ./\n", on},
        {"/etc/apt/sources.list.d/x.sources", "Types: deb\nURIs: http://x/\nSuites: y\nTrusted: yes\n", off},
        {"/etc/apt/sources.list.d/x.sources",
         "Types: deb\nURIs: http://x/\nTrusted: yes\nEnabled: no\n\nTypes: deb\nURIs: http://y/\n", on},
        {"/etc/apt/apt.conf.d/99insecure", "APT::Get::AllowUnauthenticated \"true\";\n", off},
        {"/etc/apt/apt.conf.d/99insecure", "Acquire { AllowInsecureRepositories \"1\"; };\n", off},
        {"/etc/apt/apt.conf.d/99insecure", "// APT::Get::AllowUnauthenticated \"true\";\n", on},
        {"/etc/apt/apt.conf.d/99insecure.bak", "APT::Get::AllowUnauthenticated \"true\";\n", on},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + ": " + c.text.toStdString());
        Fixture fx;
        // The plain source goes in first, so a row for sources.list replaces it and the other rows
        // add their file beside it. In the reverse order it would overwrite the rows that test
        // sources.list itself.
        Fixture::write(fx.inRoot("/etc/apt/sources.list"), signedLine.toUtf8());
        Fixture::write(fx.inRoot(c.file), c.text);
        EXPECT_EQ(status(), c.expected);
    }
}
