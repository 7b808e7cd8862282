#include "ChargeLimit.h"

#include "Admin.h"
#include "BundleInfo.h"
#include "ChargeHelperDigest.h"
#include "FS.h"
#include "Localization.h"
#include "Plist.h"
#include "Published.h"
#include "Roots.h"
#include "battery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces the file whole: the helper reads either the old or the new text, never
// half of one. The mode is set before the rename, since the helper ignores a file
// that group or others could write.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QByteArray tmp = (path + QStringLiteral(".XXXXXX")).toLocal8Bit();
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    bool ok =
        fchmod(fd, 0644) == 0 && write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.constData(), path.toLocal8Bit().constData()) == 0;
    if (!ok)
        unlink(tmp.constData());
    return ok;
}

QString q(const QString& value)
{
    return Admin::shellQuote(value);
}

// Stops a loaded copy; its absence is no failure.
QString bootout()
{
    return QStringLiteral("{ launchctl bootout system/") + q(ChargeLimit::label())
        + QStringLiteral(" 2>/dev/null || true; }");
}

} // namespace

ChargeLimit& ChargeLimit::shared()
{
    static ChargeLimit* instance = new ChargeLimit;
    return *instance;
}

ChargeLimit::ChargeLimit(Environment env, QObject* parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    if (m_env.bundlePath.isEmpty())
        m_env.bundlePath = QCoreApplication::applicationDirPath();
    if (m_env.helperDigest.isEmpty())
        m_env.helperDigest = QStringLiteral(QUELDA_CHARGE_HELPER_SHA256);
    m_installed = FS::exists(installedPlist());
    m_limit = readLimit();
}

QString ChargeLimit::label()
{
    return BundleInfo::string(QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("com.quelda.toolkit"))
        + QStringLiteral(".chargelimit");
}

QString ChargeLimit::settingDir()
{
    return Roots::system(QStringLiteral("/Users/Shared/QueldaToolkit"));
}

QString ChargeLimit::settingFile()
{
    return Roots::system(QStringLiteral(SK_CHARGE_LIMIT_FILE));
}

QString ChargeLimit::installedHelper()
{
    return Roots::system(QStringLiteral("/Library/PrivilegedHelperTools/")) + label();
}

QString ChargeLimit::installedPlist()
{
    return Roots::system(QStringLiteral("/Library/LaunchDaemons/")) + label() + QStringLiteral(".plist");
}

QString ChargeLimit::helperSource() const
{
    return m_env.bundlePath + QStringLiteral("/Contents/Library/LaunchServices/") + label();
}

int ChargeLimit::readLimit()
{
    return sk_charge_limit();
}

void ChargeLimit::setError(const std::optional<QString>& error)
{
    publish(this, m_error, error, &ChargeLimit::errorChanged);
}

void ChargeLimit::setInstalled(bool installed)
{
    publish(this, m_installed, installed, &ChargeLimit::installedChanged);
}

void ChargeLimit::setLimit(int value)
{
    publish(this, m_limit, value, &ChargeLimit::limitChanged);
    QDir().mkpath(settingDir());
    writeAtomically(settingFile(), QByteArray::number(value) + '\n');
}

QString ChargeLimit::installScript(const QString& stagingPlist) const
{
    const QString helper = q(installedHelper());
    const QString plist = q(installedPlist());
    const QString settings = q(settingDir());
    const QString daemons = q(Roots::system(QStringLiteral("/Library/LaunchDaemons")));
    const QStringList steps{
        QStringLiteral("mkdir -p ") + q(Roots::system(QStringLiteral("/Library/PrivilegedHelperTools"))) + u' '
            + daemons + u' ' + settings,
        QStringLiteral("chown root:wheel ") + daemons + QStringLiteral(" && chmod 755 ") + daemons,
        // The limit folder is the user's, so the application can write the limit
        // without a password; no one else may write in it.
        QStringLiteral("chown %1:%2 ").arg(getuid()).arg(getgid()) + settings + QStringLiteral(" && chmod 755 ")
            + settings,
        // -f replaces a helper that is still running instead of failing on it.
        QStringLiteral("cp -f ") + q(helperSource()) + u' ' + helper,
        QStringLiteral("chown root:wheel ") + helper + QStringLiteral(" && chmod 755 ") + helper,
        // The copy becomes a root daemon only if it is the program this build made.
        QStringLiteral("{ test \"$(sha256sum < ") + helper + QStringLiteral(")\" = ")
            + q(m_env.helperDigest + QStringLiteral("  -")) + QStringLiteral(" || { echo ")
            + q(L("充电守护程序校验失败，请重新下载应用")) + QStringLiteral(" >&2; rm -f ") + helper
            + QStringLiteral("; false; }; }"),
        QStringLiteral("cp ") + q(stagingPlist) + u' ' + plist,
        QStringLiteral("chown root:wheel ") + plist + QStringLiteral(" && chmod 644 ") + plist,
        bootout() + QStringLiteral(" && launchctl bootstrap system ") + plist,
    };
    return steps.join(QStringLiteral(" && "));
}

QString ChargeLimit::uninstallScript()
{
    return bootout() + QStringLiteral(" && rm -f ") + q(installedPlist()) + u' ' + q(installedHelper());
}

void ChargeLimit::install()
{
    setError(std::nullopt);
    if (!FS::exists(helperSource())) {
        setError(L("安装包里缺少充电守护程序，请重新下载应用"));
        return;
    }
    // The property list is staged in a folder only this user can reach, and the
    // folder goes once the script has copied it.
    QByteArray folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("QueldaToolkit-chargelimit-XXXXXX")).toLocal8Bit();
    if (!mkdtemp(folder.data())) {
        setError(L("无法准备充电守护程序的配置文件"));
        return;
    }
    const QString staging = QString::fromLocal8Bit(folder) + u'/' + label() + QStringLiteral(".plist");
    const QVariantMap plist{
        {QStringLiteral("Label"), label()},
        {QStringLiteral("ProgramArguments"), QVariantList{installedHelper()}},
        {QStringLiteral("RunAtLoad"), true},
        {QStringLiteral("KeepAlive"), true},
    };
    if (!Plist::writeFile(staging, plist, Plist::Format::Xml)) {
        QDir(QString::fromLocal8Bit(folder)).removeRecursively();
        setError(L("无法准备充电守护程序的配置文件"));
        return;
    }
    const auto failure = FS::runAsAdmin(installScript(staging));
    QDir(QString::fromLocal8Bit(folder)).removeRecursively();
    if (failure)
        setError(failure);
    setInstalled(FS::exists(installedPlist()));
    if (m_installed && m_limit == 0)
        setLimit(80);
}

void ChargeLimit::uninstall()
{
    setError(std::nullopt);
    setLimit(0);
    if (const auto failure = FS::runAsAdmin(uninstallScript()))
        setError(failure);
    setInstalled(FS::exists(installedPlist()));
}
