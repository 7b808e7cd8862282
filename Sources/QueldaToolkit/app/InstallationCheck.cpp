#include "InstallationCheck.h"

#include "Admin.h"
#include "ChargeLimit.h"
#include "Localization.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// The helper's digest, or nothing when it cannot be read.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

} // namespace

int InstallationCheck::run()
{
    bool missing = false;
    bool unsafe = false;

    say(L("管理员程序文件夹：{0}", Admin::programFolder()));

    const ChargeLimit charge;
    const QString helper = charge.helperSource();
    if (!QFileInfo(helper).isFile()) {
        say(L("充电守护程序：缺少“{0}”", helper));
        missing = true;
    } else if (digestOf(helper) != charge.helperDigest().toLatin1()) {
        say(L("充电守护程序：“{0}”不是本程序构建时生成的那一个", helper));
        missing = true;
    } else {
        say(L("充电守护程序：{0}", helper));
    }

    const QString commands = Admin::commandsFolder();
    if (!QFileInfo(commands + QStringLiteral("/launchctl")).isFile()) {
        say(L("管理员命令：缺少“{0}”", commands + QStringLiteral("/launchctl")));
        missing = true;
    } else if (const auto writable = Admin::unsafeCommandPath()) {
        say(L("管理员命令：“{0}”不是只有 root 能改动的位置，管理员操作不会执行", *writable));
        unsafe = true;
    } else {
        say(L("管理员命令：{0}（只有 root 能改动）", commands));
    }
    // Something missing is the graver finding: no administrator step can run then,
    // whoever owns the folders.
    return missing ? 1 : unsafe ? 2 : 0;
}
