#include "ChargeLimit.h"

#include "Admin.h"
#include "AdminScript.h"
#include "AtomicFile.h"
#include "BundleInfo.h"
#include "ChargeHelperDigest.h"
#include "FS.h"
#include "Localization.h"
#include "Plist.h"
#include "Published.h"
#include "Roots.h"
#include "battery.h"
#include "smcwriter.h"

#include <QDir>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = Admin::programFolder();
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
    return m_env.programFolder + u'/' + label();
}

int ChargeLimit::readLimit()
{
    return sk_charge_limit();
}

// The SMC stand-in offers the battery's threshold as the key BCLM and its charge
// behaviour as CHTE, each only where the battery's driver has it.
ChargeLimit::Holder ChargeLimit::holder()
{
    if (sk_smc_has_key("BCLM"))
        return Holder::threshold;
    return sk_smc_has_key("CHTE") ? Holder::behaviour : Holder::none;
}

std::optional<int> ChargeLimit::firmwareLevel()
{
    uint8_t level = 0;
    return sk_smc_read("BCLM", &level, 1) ? std::optional<int>(level) : std::nullopt;
}

QString ChargeLimit::cannotHoldText()
{
    return L(
        "这块电池不能限制充电：它的驱动既没有提供充电阈值，也不能暂停充电。");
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
    // Replaced whole: the helper reads either the old or the new text, never half of
    // one. The mode is set before the rename, since the helper ignores a file that
    // group or others could write.
    if (const int err =
            AtomicFile::write(settingFile(), QByteArray::number(value) + '\n', AtomicFile::Folders::existing, 0644))
        setError(L("没能保存充电上限：{0}", FS::Error::fromErrno(err).description));
}

QByteArray ChargeLimit::daemonPlist()
{
    const QVariantMap plist{
        {QStringLiteral("Label"), label()},
        {QStringLiteral("ProgramArguments"), QVariantList{installedHelper()}},
        {QStringLiteral("RunAtLoad"), true},
        {QStringLiteral("KeepAlive"), true},
    };
    return Plist::serialize(plist, Plist::Format::Xml);
}

// Inputs the user's programs control: the helper program in the application's
// folder (root copies it and uses only its checked copy) and what stands at the
// limit folder's place (a link planted there is refused, and nothing on it is
// followed). The property list is not read from anywhere: it travels in the script.
QString ChargeLimit::installScript() const
{
    const QString helper = q(installedHelper());
    const QString plist = q(installedPlist());
    const QString tools = q(Roots::system(QStringLiteral("/Library/PrivilegedHelperTools")));
    const QString daemons = q(Roots::system(QStringLiteral("/Library/LaunchDaemons")));
    const QString settings = q(settingDir());
    const QString owner = QStringLiteral("%1:%2").arg(getuid()).arg(getgid());
    AdminScript script;
    script
        .step(QStringLiteral("mkdir -p ") + tools + u' ' + daemons + u' '
              + q(Roots::system(QStringLiteral("/Users/Shared"))))
        .step(QStringLiteral("chown -h root:wheel ") + tools + u' ' + daemons + QStringLiteral(" && chmod 755 ") + tools
              + u' ' + daemons)
        // The copy becomes a root daemon only if it is the program this build made.
        .copyIn(QStringLiteral("helper"), helperSource(), m_env.helperDigest.toLatin1(),
                L("充电守护程序校验失败，请重新下载应用"))
        .carry(QStringLiteral("plist"), daemonPlist())
        // The limit folder is the user's, so the application can write the limit
        // without a password. Neither making it nor giving it to the user follows a
        // link, and the last check reads what stands there now without following one.
        .step(
            AdminScript::require(QStringLiteral("test ! -L ") + settings, L("“{0}”是符号链接，没有使用", settingDir())))
        .step(QStringLiteral("{ test -d ") + settings + QStringLiteral(" || mkdir -m 755 ") + settings
              + QStringLiteral("; }"))
        .step(QStringLiteral("chown -h ") + owner + u' ' + settings)
        .step(AdminScript::require(QStringLiteral("test ! -L ") + settings + QStringLiteral(" && test -d ") + settings
                                       + QStringLiteral(" && test \"$(stat -c %u:%g ") + settings
                                       + QStringLiteral(")\" = ") + owner,
                                   L("无法准备充电上限的设置文件夹“{0}”", settingDir())))
        // Once something is put in place, a failure takes all of it away again, so
        // the property list that tells the application "installed" stands only
        // beside a daemon that started.
        .step(QStringLiteral("{ install -m 755 -o 0 -g 0 ") + AdminScript::own(QStringLiteral("helper")) + u' ' + helper
              + QStringLiteral(" && install -m 644 -o 0 -g 0 ") + AdminScript::own(QStringLiteral("plist")) + u' '
              + plist + QStringLiteral(" && ") + bootout() + QStringLiteral(" && launchctl bootstrap system ") + plist
              + QStringLiteral("; } || { ") + bootout() + QStringLiteral("; rm -f ") + plist + u' ' + helper
              + QStringLiteral("; false; }"));
    return script.text();
}

// No input of the user: every path is a system location.
QString ChargeLimit::uninstallScript()
{
    return bootout() + QStringLiteral(" && rm -f ") + q(installedPlist()) + u' ' + q(installedHelper());
}

void ChargeLimit::install()
{
    setError(std::nullopt);
    // A helper with nothing to hold the battery would only make the card claim a
    // limit that nothing enforces.
    if (holder() == Holder::none) {
        setError(cannotHoldText());
        return;
    }
    if (!FS::exists(helperSource())) {
        setError(L("安装包里缺少充电守护程序，请重新下载应用"));
        return;
    }
    const auto failure = FS::runAsAdmin(installScript());
    if (failure)
        setError(failure);
    // A failed script never makes the helper count as installed; an installation
    // from before that is still in place still counts.
    setInstalled(FS::exists(installedPlist()) && (!failure || m_installed));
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
