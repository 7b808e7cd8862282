/*
 * Asks four command-line tools and two preference maps about the machine's protections and turns
 * the answers into the rows of the system check. Each answer is first reduced to a Boolean, then
 * joined with a title, the text for that outcome and an optional settings address. The tools run
 * one after another, so a caller waits for all of them.
 */
#include "SecurityCenter.h"

#include "FS.h"
#include "Localization.h"
#include "LoginWindow.h"
#include "SoftwareUpdate.h"

namespace {

// The output is lowered before the search, so the phrase must be in lower case: "FileVault is On."
// matches "filevault is on". Output without the phrase, empty output included, gives false.
bool outputContains(const char* tool, const char* argument, const char* phrase)
{
    return FS::run(QString::fromLatin1(tool), {QString::fromLatin1(argument)})
        .toLower()
        .contains(QLatin1String(phrase));
}

// A value counts as its Boolean only when it is stored as one; anything else,
// absent included, counts as on.
bool onUnlessFalse(const QVariantMap& preferences, const char* key)
{
    // A stored false is off; an integer 0 or a string fails the type test and still counts as on.
    const QVariant value = preferences.value(QString::fromLatin1(key));
    return !value.isValid() || value.typeId() != QMetaType::Bool || value.toBool();
}

// The failure text arrives translated, since one of them carries an argument; the title and the
// good text are translated here.
SecurityCheck check(const char* title, bool ok, const char* okDetail, const QString& failDetail, const char* fixURL)
{
    return {L(QString::fromUtf8(title)), ok, ok ? L(QString::fromUtf8(okDetail)) : failDetail,
            fixURL ? std::optional(QString::fromLatin1(fixURL)) : std::nullopt};
}

} // namespace

QList<SecurityCheck> SecurityCenter::runChecks()
{
    const bool firewall =
        outputContains("/usr/libexec/ApplicationFirewall/socketfilterfw", "--getglobalstate", "enabled");
    const bool fileVault = outputContains("/usr/bin/fdesetup", "status", "filevault is on");
    const bool integrity = outputContains("/usr/bin/csrutil", "status", "enabled");
    const bool gatekeeper = outputContains("/usr/sbin/spctl", "--status", "assessments enabled");

    // The system's software-update and login-window preferences, as APT and the
    // display manager answer for them.
    const QVariantMap updates = SoftwareUpdate::preferences();
    const bool autoUpdates =
        onUnlessFalse(updates, "AutomaticCheckEnabled") && onUnlessFalse(updates, "CriticalUpdateInstall");
    const QVariantMap login = LoginWindow::preferences();
    const bool guest = login.value(QStringLiteral("GuestEnabled")).toBool();
    const QVariant autoLoginValue = login.value(QStringLiteral("autoLoginUser"));
    // Filled by a string value only: a missing key gives an invalid variant, and automatic login
    // then counts as off.
    const std::optional<QString> autoLogin =
        autoLoginValue.typeId() == QMetaType::QString ? std::optional(autoLoginValue.toString()) : std::nullopt;

    // `ok` means the safe state, so the guest account and automatic login go in negated.
    return {
        check("防火墙", firewall, "已开启，阻止未经允许的传入连接。", L("未开启。在公共 Wi‑Fi 下建议开启。"),
              "x-apple.systempreferences:com.apple.Network-Settings.extension"),
        check("FileVault 磁盘加密", fileVault, "已开启，电脑丢失时数据无法被读取。",
              L("未开启。笔记本电脑强烈建议开启。"), "x-apple.systempreferences:com.apple.preference.security?FDE"),
        check("系统完整性保护（安全启动）", integrity, "已开启，正在运行的内核不能被随意改动。",
              L("已关闭。除非你明确知道原因，否则应在电脑的固件（UEFI）设置里开启安全启动。"), nullptr),
        check("只安装签名的软件包", gatekeeper, "已开启，APT 只接受签名校验通过的软件源。",
              L("已关闭，APT 会安装没有经过签名校验的软件包。"),
              "x-apple.systempreferences:com.apple.preference.security?General"),
        check("自动安装安全更新", autoUpdates, "已开启。", L("未开启，可能错过重要的安全修复。"),
              "x-apple.systempreferences:com.apple.Software-Update-Settings.extension"),
        check("客人用户", !guest, "已关闭。", L("已开启，任何人都能不用密码登录这台电脑。"),
              "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension"),
        check("自动登录", !autoLogin, "已关闭，开机需要输入密码。",
              L("已开启（{0}），开机不用密码直接进入桌面。", autoLogin.value_or(QString())),
              "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension"),
    };
}
