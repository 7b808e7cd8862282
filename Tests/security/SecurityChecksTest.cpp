/*
 * Runs the security checks against a faked system and compares their verdicts and, in places,
 * their wording and settings addresses. A test builds a Fixture, plants tool outputs, package
 * records or configuration files in it, and then calls SecurityCenter::runChecks(), so the
 * planting has to come first. Results are picked by position: 0 firewall, 1 disk encryption, 2
 * system integrity, 3 signed packages, 4 automatic updates, 5 guest user, 6 automatic login. The
 * bare-system test pins that order, and the other tests depend on it.
 */
#include "DpkgRecords.h"
#include "Fixture.h"
#include "SecurityCenter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const firewall = "/usr/libexec/ApplicationFirewall/socketfilterfw";

// A tool in the fixture that prints a captured output.
void tool(const Fixture& fx, const char* path, const QByteArray& output)
{
    // The output becomes a single-quoted shell word, so it must not hold a single quote, which
    // would end the word early. It is an argument of '%s' and not the format itself, so percent
    // signs and backslashes are printed as they stand.
    fx.fakeTool(path, "printf '%s' '" + output + "'");
}

// The index must lie within the list, 0 to 6 for what runChecks() returns, since QList::at() does
// not cope with one outside it.
bool ok(const QList<SecurityCheck>& checks, int index)
{
    return checks.at(index).ok;
}

} // namespace

TEST(SecurityChecks, ToolOutputsAsTheirChecksReadThem)
{
    // Each row fakes one tool and looks at one check; the verdicts of the other six are ignored.
    // The third firewall row has no state number and spells ENABLED in capitals, so the word
    // alone, in whatever case, must be enough. The custom configuration row reports one protection
    // disabled and another enabled, and still has to pass.
    const struct {
        const char* tool;
        int index;
        QByteArray output;
        bool passes;
    } cases[] = {
        {firewall, 0, "Firewall is enabled. (State = 1)\n", true},
        {firewall, 0, "Firewall is disabled. (State = 0)\n", false},
        {firewall, 0, "Firewall is ENABLED.\n", true},
        {"/usr/bin/fdesetup", 1, "FileVault is On.\n", true},
        {"/usr/bin/fdesetup", 1, "FileVault is Off.\n", false},
        {"/usr/bin/csrutil", 2, "System Integrity Protection status: enabled.\n", true},
        {"/usr/bin/csrutil", 2, "System Integrity Protection status: disabled.\n", false},
        {"/usr/bin/csrutil", 2,
         "System Integrity Protection status: unknown (Custom Configuration).\n\nConfiguration:\n"
         "\tKext Signing: disabled\n\tFilesystem Protections: enabled\n",
         true},
        {"/usr/sbin/spctl", 3, "assessments enabled\n", true},
        {"/usr/sbin/spctl", 3, "assessments disabled\n", false},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so that a tool planted for one row does not outlive that row.
        Fixture fx;
        tool(fx, c.tool, c.output);
        EXPECT_EQ(ok(SecurityCenter::runChecks(), c.index), c.passes) << c.tool << ": " << c.output.constData();
    }
}

TEST(SecurityChecks, SevenInOrderOnABareSystem)
{
    Fixture fx;
    const QList<SecurityCheck> checks = SecurityCenter::runChecks();
    QStringList titles;
    // Title and verdict are joined into one string, for example "防火墙/fail", so that a single
    // comparison covers the number of checks, their order and their results, and a failure prints
    // the whole list.
    for (const SecurityCheck& c : checks)
        titles << c.title + (c.ok ? "/ok" : "/fail");
    // No firewall, no encrypted volume, neither Secure Boot nor lockdown; APT has
    // no source it trusts unsigned, and nothing updates by itself; no display
    // manager logs anyone in.
    EXPECT_EQ(titles,
              (QStringList{"防火墙/fail", "磁盘加密/fail", "系统完整性保护（安全启动）/fail", "只安装签名的软件包/ok",
                           "自动安装安全更新/fail", "客人用户/ok", "自动登录/ok"}));
    EXPECT_EQ(checks[0].detail, "未开启。在公共 Wi‑Fi 下建议开启。");
    EXPECT_EQ(checks[2].detail, "已关闭。除非你明确知道原因，否则应在电脑的固件（UEFI）设置里开启安全启动。");
    // The integrity check carries no settings address: its detail sends the user to the firmware
    // settings, which no pane can open.
    EXPECT_EQ(checks[2].fixURL, std::nullopt);
    EXPECT_EQ(checks[1].fixURL, "x-apple.systempreferences:com.apple.preference.security?FDE");
    EXPECT_EQ(checks[6].detail, "已关闭，开机需要输入密码。");
}

TEST(SecurityChecks, AutomaticSecurityUpdatesFollowAptsPeriodicJobs)
{
    // Both jobs switched on, the least that passes. Most rows start from this text and add a file
    // that overrides it; the row with Unattended-Upgrade alone fails because the package lists
    // would not be refreshed.
    const QByteArray both = "APT::Periodic::Update-Package-Lists \"1\";\nAPT::Periodic::Unattended-Upgrade \"1\";\n";
    // APT reads apt.conf.d in name order and apt.conf after it, and the last value wins. So "0" in
    // 99off or in apt.conf beats the "1" in 20auto-upgrades, while 10clear is read too early to
    // undo it. The name 99off.dpkg-old has an extension APT skips, so its "0" does not count. The
    // handwritten row shows that nested blocks, comments, lower-case option names and an interval
    // of "7" are understood.
    const struct {
        // Whether the package records list unattended-upgrades. Without the package the options
        // have nothing to run, so the third row fails although both are on.
        bool packageInstalled;
        // Paths relative to /etc/apt/. The order within a row is only the order of writing; which
        // value wins depends on the file names.
        QList<std::pair<QString, QByteArray>> files;
        bool ok;
    } cases[] = {
        {true, {}, false},
        {true, {{"apt.conf.d/20auto-upgrades", both}}, true},
        {false, {{"apt.conf.d/20auto-upgrades", both}}, false},
        {true,
         {{"apt.conf.d/20auto-upgrades",
           "/* written by hand */\nAPT {\n  Periodic {\n    Update-Package-Lists \"1\"; // daily\n"
           "    unattended-upgrade \"7\";\n  };\n};\n"}},
         true},
        {true,
         {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf.d/99off", "APT::Periodic::Unattended-Upgrade \"0\";"}},
         false},
        {true,
         {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf", "APT::Periodic::Update-Package-Lists \"0\";"}},
         false},
        {true, {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf.d/99off.dpkg-old", "APT::Periodic \"0\";"}}, true},
        {true, {{"apt.conf.d/20auto-upgrades", "APT::Periodic::Unattended-Upgrade \"1\";\n"}}, false},
        // The master switch of APT's daily job stops both, however it is written.
        {true, {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf.d/99off", "APT::Periodic::Enable \"0\";"}}, false},
        {true,
         {{"apt.conf.d/02off", "APT { Periodic { Enable \"0\"; }; };"}, {"apt.conf.d/20auto-upgrades", both}},
         false},
        {true, {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf.d/99on", "APT::Periodic::Enable \"1\";"}}, true},
        // "#clear" forgets what the files before it set; "#" outside a value is a comment.
        {true, {{"apt.conf.d/20auto-upgrades", both}, {"apt.conf.d/99clear", "#clear APT::Periodic;\n"}}, false},
        {true,
         {{"apt.conf.d/10clear", "#clear APT::Periodic;\n"},
          {"apt.conf.d/20auto-upgrades", both + "APT::Periodic::Enable \"1\"; # was \"0\"\n"}},
         true},
    };
    for (const auto& c : cases) {
        // The row's position in the table, shown with a failure. It works because c is a reference
        // into the array; with a copy the subtraction would be meaningless.
        SCOPED_TRACE(&c - cases);
        Fixture fx;
        if (c.packageInstalled)
            writeDpkg(fx, {{"unattended-upgrades", "2.9.1+nmu3"}});
        for (const auto& [file, text] : c.files)
            Fixture::write(fx.inRoot("/etc/apt/" + file), text);
        EXPECT_EQ(SecurityCenter::runChecks().at(4).ok, c.ok);
    }
}

TEST(SecurityChecks, GuestAndAutomaticLoginComeFromTheDisplayManager)
{
    // The rows cover GDM, LightDM and SDDM. In the row ending in "one", the vendor file sets "all"
    // for every seat, [Seat:seat*] empties it, and [Seat:seat1] sets it again for that seat, so
    // the last name is the one reported. In the "ann" row automatic login is off, but a timed
    // login counts as one too.
    const struct {
        // The display managers in the package records. The first row has a GDM file that logs kai
        // in but no GDM installed, so the file must be ignored.
        QStringList installed;
        QList<std::pair<QString, QByteArray>> files;
        // The rows expect a failure only where allow-guest is set and the guest-account script
        // exists as well; the setting without the script leaves nothing to start a guest session.
        bool guestOk;
        // The whole detail text, which names the account, so a row also pins which file or section
        // won.
        QString autoLoginDetail; // empty: automatic login is off
    } cases[] = {
        {{}, {{"/etc/gdm3/daemon.conf", "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=kai\n"}}, true, {}},
        {{"gdm3"},
         {{"/etc/gdm3/daemon.conf", "[daemon]\nAutomaticLoginEnable = true\nAutomaticLogin = kai\n"}},
         true,
         "已开启（kai），开机不用密码直接进入桌面。"},
        {{"gdm3"},
         {{"/etc/gdm3/daemon.conf", "[daemon]\n#  AutomaticLoginEnable = true\n#  AutomaticLogin = kai\n"}},
         true,
         {}},
        {{"gdm3"},
         {{"/etc/gdm3/daemon.conf", "[daemon]\nAutomaticLoginEnable=false\n"},
          {"/etc/gdm3/custom.conf", "[daemon]\nTimedLoginEnable=true\nTimedLogin=ann\n"}},
         true,
         "已开启（ann），开机不用密码直接进入桌面。"},
        {{"gdm3"}, {{"/etc/gdm3/daemon.conf", "[security]\nAutomaticLoginEnable=true\n"}}, true, {}},
        {{"lightdm"},
         {{"/etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=bo\n"}},
         true,
         "已开启（bo），开机不用密码直接进入桌面。"},
        {{"lightdm"},
         {{"/usr/share/lightdm/lightdm.conf.d/50-vendor.conf", "[SeatDefaults]\nautologin-user=x\n"},
          {"/etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=\n"}},
         true,
         {}},
        // A seat's own section, or one whose pattern names it, overrides [Seat:*].
        {{"lightdm"},
         {{"/etc/lightdm/lightdm.conf", "[Seat:*]\ngreeter-session=x\n[Seat:seat0]\nautologin-user=sy\n"}},
         true,
         "已开启（sy），开机不用密码直接进入桌面。"},
        {{"lightdm"},
         {{"/usr/share/lightdm/lightdm.conf.d/01.conf", "[Seat:*]\nautologin-user=all\n"},
          {"/etc/lightdm/lightdm.conf", "[Seat:seat*]\nautologin-user=\n[Seat:seat1]\nautologin-user=one\n"}},
         true,
         "已开启（one），开机不用密码直接进入桌面。"},
        {{"lightdm"},
         {{"/etc/lightdm/lightdm.conf", "[Seat:seat0]\nautologin-user=zero\n[Seat:*]\nautologin-user=\n"}},
         true,
         "已开启（zero），开机不用密码直接进入桌面。"},
        {{"lightdm"},
         {{"/etc/lightdm/lightdm.conf.d/guest.conf", "[Seat:seat0]\nallow-guest=true\n"},
          {"/usr/sbin/guest-account", "#!/bin/sh\n"}},
         false,
         {}},
        {{"lightdm"}, {{"/etc/lightdm/lightdm.conf.d/guest.conf", "[Seat:*]\nallow-guest=true\n"}}, true, {}},
        {{"lightdm"},
         {{"/etc/lightdm/lightdm.conf.d/guest.conf", "[Seat:*]\nallow-guest=true\n"},
          {"/usr/sbin/guest-account", "#!/bin/sh\n"}},
         false,
         {}},
        {{"sddm"},
         {{"/etc/sddm.conf.d/autologin.conf", "[Autologin]\nUser=sam\nSession=plasma\n"}},
         true,
         "已开启（sam），开机不用密码直接进入桌面。"},
        // The display manager in charge is the only one read.
        {{"gdm3", "lightdm"},
         {{"/etc/X11/default-display-manager", "/usr/sbin/lightdm\n"},
          {"/etc/gdm3/daemon.conf", "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=kai\n"}},
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Fixture fx;
        QList<DpkgPackage> packages;
        for (const QString& name : c.installed)
            packages.append(DpkgPackage(name));
        // Written for the row without packages too, so that the records then exist but are empty.
        writeDpkg(fx, packages);
        for (const auto& [file, text] : c.files) {
            Fixture::write(fx.inRoot(file), text);
            // The script must be executable to count as guest support. setPermissions() replaces
            // the whole mode, which is why read and write are listed again.
            if (file.contains("guest-account"))
                QFile::setPermissions(fx.inRoot(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QList<SecurityCheck> checks = SecurityCenter::runChecks();
        EXPECT_EQ(checks[5].ok, c.guestOk);
        // Check 6 passes when nobody is logged in automatically, so its verdict is the opposite of
        // having a detail text to expect.
        EXPECT_EQ(checks[6].ok, c.autoLoginDetail.isEmpty());
        if (!c.autoLoginDetail.isEmpty()) {
            EXPECT_EQ(checks[6].detail, c.autoLoginDetail);
        }
    }
}
