// The process and privilege helpers of FS: running tools, administrator scripts,
// Finder deletion and relaunching.

#include "FS.h"

#include "AdminTrash.h"
#include "AppleScript.h"
#include "Localization.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QProcess>

namespace FS {

QString run(const QString& path, const QStringList& args, int timeLimitMs)
{
    Process::Options options;
    options.timeLimitMs = timeLimitMs;
    const Process::Result r = Tools::run(path, args, options);
    return r.started && !r.timedOut ? QString::fromUtf8(r.out) : QString();
}

QString adminScriptSource(const QString& command)
{
    return QStringLiteral("do shell script \"") + AppleScript::escape(command)
        + QStringLiteral("\" with administrator privileges");
}

QString finderTrashSource(const QStringList& paths)
{
    QStringList terms;
    terms.reserve(paths.size());
    for (const QString& p : paths)
        terms.append(QStringLiteral("(POSIX file \"") + AppleScript::escape(p) + QStringLiteral("\") as alias"));
    return QStringLiteral("set targets to {") + terms.join(QStringLiteral(", "))
        + QStringLiteral("}\ntell application \"Finder\" to delete targets");
}

namespace {

// What the user is told about an administrator step that did not run; absent when
// the step was not refused.
std::optional<QString> refusalText(const AppleScript::Error& error)
{
    switch (error.refusal) {
    case Admin::Refusal::none: return std::nullopt;
    case Admin::Refusal::noPrompt: return L("无法进行管理员操作：找不到 pkexec，请安装 pkexec 软件包。");
    case Admin::Refusal::noAuthority:
        return L("无法进行管理员操作：系统的权限服务（polkit）没有响应。请确认 polkitd 正在运行，然后再试。");
    case Admin::Refusal::noAgent:
        return L("无法进行管理员操作：这个桌面会话里没有可以询问管理员密码的程序（polkit 身份验证代理）。"
                 "请在图形桌面里运行本应用，或启动一个身份验证代理后再试。");
    case Admin::Refusal::notAuthorized: return L("无法进行管理员操作：系统不允许这个账户以管理员身份运行命令。");
    case Admin::Refusal::unsafeCommands:
        return L(
            "没有执行管理员操作：“{0}”不是只有 root 能改动的位置，其他程序可以把自己的命令放在那里，借管理员权限运行。"
            "用 scripts/run 启动或安装本程序后，这些命令放在只有 root 能改动的文件夹里。",
            error.refusedPath);
    case Admin::Refusal::scriptTampered:
        return L("没有执行管理员操作：无法把脚本安全地交给 root，或者它在交给 root 之前被其他程序改动了。");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> runAsAdmin(const QString& command, QString* output)
{
    QVariant printed;
    const auto error = AppleScript::execute(adminScriptSource(command), &printed);
    if (!error) {
        if (output)
            *output = printed.toString();
        return std::nullopt;
    }
    if (const auto refused = refusalText(*error))
        return refused;
    if (error->number == -128)
        return L("已取消");
    if (!error->message.isEmpty())
        return error->message;
    return L("操作失败");
}

std::optional<QString> finderTrash(const QStringList& paths)
{
    // The Finder's administrator half is ours (AdminTrash): installed before the first delete.
    static const bool adminHalf = (AdminTrash::install(), true);
    (void)adminHalf;
    const auto error = AppleScript::execute(finderTrashSource(paths));
    if (!error)
        return std::nullopt;
    if (const auto refused = refusalText(*error))
        return refused;
    switch (error->number) {
    case -1743: return L("需要允许本应用控制“访达”：系统设置 → 隐私与安全性 → 自动化 → Quelda 工具箱 → 打开“访达”");
    case -128: return L("已取消输入管理员密码，应用未卸载");
    default:
        if (!error->message.isEmpty())
            return error->message;
        return L("访达未能完成删除");
    }
}

void relaunch()
{
    // The shell outlives this process, waits a second and starts the program again
    // with the same arguments.
    const QString self = QCoreApplication::applicationFilePath();
    QStringList args{QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\" \"$@\""), self};
    args += QCoreApplication::arguments().mid(1);
    QProcess::startDetached(QStringLiteral("/bin/sh"), args);
    QCoreApplication::quit();
}

} // namespace FS
