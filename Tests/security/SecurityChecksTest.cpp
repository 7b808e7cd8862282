#include "Fixture.h"
#include "SecurityCenter.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

const char* const firewall = "/usr/libexec/ApplicationFirewall/socketfilterfw";

// A tool in the fixture that prints a captured output.
void tool(const Fixture& fx, const char* path, const QByteArray& output)
{
    fx.fakeTool(path, "printf '%s' '" + output + "'");
}

bool ok(const QList<SecurityCheck>& checks, int index)
{
    return checks.at(index).ok;
}

} // namespace

TEST(SecurityChecks, ToolOutputsAsTheirChecksReadThem)
{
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
        Fixture fx;
        tool(fx, c.tool, c.output);
        EXPECT_EQ(ok(SecurityCenter::runChecks(), c.index), c.passes) << c.tool << ": " << c.output.constData();
    }
}

TEST(SecurityChecks, SevenInOrderWithNoToolAndNoPreferences)
{
    Fixture fx;
    const QList<SecurityCheck> checks = SecurityCenter::runChecks();
    QStringList titles;
    for (const SecurityCheck& c : checks)
        titles << c.title + (c.ok ? "/ok" : "/fail");
    EXPECT_EQ(titles,
              (QStringList{"防火墙/fail", "FileVault 磁盘加密/fail", "系统完整性保护（SIP）/fail",
                           "只允许可信来源的应用（门禁）/fail", "自动安装安全更新/ok", "客人用户/ok", "自动登录/ok"}));
    EXPECT_EQ(checks[0].detail, "未开启。在公共 Wi‑Fi 下建议开启。");
    EXPECT_EQ(checks[2].detail, "已关闭。除非你明确知道原因，否则应在恢复模式中重新开启。");
    EXPECT_EQ(checks[2].fixURL, std::nullopt);
    EXPECT_EQ(checks[1].fixURL, "x-apple.systempreferences:com.apple.preference.security?FDE");
    EXPECT_EQ(checks[6].detail, "已关闭，开机需要输入密码。");
}

TEST(SecurityChecks, SystemPreferenceDomains)
{
    const struct {
        QVariantMap updates;
        QVariantMap login;
        bool updatesOk, guestOk, autoLoginOk;
        const char* autoLoginDetail;
    } cases[] = {
        {{{"AutomaticCheckEnabled", "NO"}}, {}, true, true, true, "已关闭，开机需要输入密码。"},
        {{{"AutomaticCheckEnabled", true}, {"CriticalUpdateInstall", false}}, {}, false, true, true, nullptr},
        {{{"AutomaticCheckEnabled", false}}, {{"GuestEnabled", true}}, false, false, true, nullptr},
        {{{"CriticalUpdateInstall", 0}},
         {{"GuestEnabled", "no"}, {"autoLoginUser", ""}},
         true,
         true,
         false,
         "已开启（），开机不用密码直接进入桌面。"},
        {{}, {{"autoLoginUser", "kai"}}, true, true, false, "已开启（kai），开机不用密码直接进入桌面。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Fixture fx;
        Fixture::writePlist(fx.inRoot("/Library/Preferences/com.apple.SoftwareUpdate.plist"), c.updates);
        Fixture::writePlist(fx.inRoot("/Library/Preferences/com.apple.loginwindow.plist"), c.login);
        const QList<SecurityCheck> checks = SecurityCenter::runChecks();
        EXPECT_EQ(checks[4].ok, c.updatesOk);
        EXPECT_EQ(checks[5].ok, c.guestOk);
        EXPECT_EQ(checks[6].ok, c.autoLoginOk);
        if (c.autoLoginDetail) {
            EXPECT_EQ(checks[6].detail, QString::fromUtf8(c.autoLoginDetail));
        }
    }
}
