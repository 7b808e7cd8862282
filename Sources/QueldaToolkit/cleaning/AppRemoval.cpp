#include "AppRemoval.h"

#include "Admin.h"
#include "AdminScript.h"
#include "FS.h"
#include "FolderList.h"
#include "InstalledApps.h"
#include "Localization.h"
#include "Packages.h"
#include "Roots.h"
#include "Tools.h"

#include <QSet>

namespace AppRemoval {

namespace {

const QString flatpakTool = QStringLiteral("/usr/bin/flatpak");
const QString pkconTool = QStringLiteral("/usr/bin/pkcon");
const QString aptTool = QStringLiteral("/usr/bin/apt-get");

QString words(const QStringList& values)
{
    QStringList quoted;
    for (const QString& v : values)
        quoted.append(Admin::shellQuote(v));
    return quoted.join(u' ');
}

// What a tool said last about its failure, on one line.
QString lastWords(const Process::Result& r)
{
    for (const QByteArray* stream : {&r.err, &r.out}) {
        const QList<QByteArray> lines = stream->trimmed().split('\n');
        const QString last = QString::fromUtf8(lines.last()).trimmed().left(300);
        if (!last.isEmpty())
            return last;
    }
    return {};
}

// Why a tool run did not succeed, or the empty text when it did.
QString failureOf(const QString& tool, const Process::Result& r)
{
    if (!r.started)
        return L("无法启动 {0}", tool);
    if (r.exitStatus == 0)
        return {};
    const QString said = lastWords(r);
    return said.isEmpty() ? L("{0} 没有完成（退出码 {1}）", tool, r.exitStatus) : said;
}

Process::Result runTool(const QString& tool, const QStringList& args)
{
    Process::Options options;
    options.captureErr = true;
    // A manager that asks a question would wait for an answer that never comes.
    options.extraEnv.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return Tools::run(tool, args, options);
}

// The packages APT's dry run of removing `packages` would remove, or absent with
// the reason when it cannot say.
std::optional<QStringList> dryRun(const QStringList& packages, QString* why)
{
    if (!Tools::available(aptTool)) {
        *why = L("找不到 apt-get，无法确认卸载会带走哪些软件包");
        return std::nullopt;
    }
    const Process::Result r =
        runTool(aptTool,
                QStringList{QStringLiteral("-s"), QStringLiteral("-q"), QStringLiteral("remove"), QStringLiteral("--")}
                    + packages);
    if (const QString failed = failureOf(QStringLiteral("apt-get"), r); !failed.isEmpty()) {
        *why = failed;
        return std::nullopt;
    }
    // "Remv <package>[:<arch>] [<version>]", one package a line.
    QStringList removed;
    for (const QByteArray& line : r.out.split('\n')) {
        if (!line.startsWith("Remv "))
            continue;
        const QString name = QString::fromUtf8(line.mid(5)).section(u' ', 0, 0).section(u':', 0, 0);
        if (!removed.contains(name))
            removed.append(name);
    }
    return removed;
}

} // namespace

QString refOf(const QString& deployment)
{
    const QStringList parts = deployment.split(u'/');
    if (parts.size() < 5 || parts.at(parts.size() - 4) != QLatin1String("app"))
        return {};
    const QString ref = QStringLiteral("app/") + parts.mid(parts.size() - 3).join(u'/');
    return InstalledApps::isFlatpakRef(ref) ? ref : QString();
}

QString adminScript(const QStringList& systemRefs, const QStringList& packages)
{
    AdminScript script;
    // The refs and the package names are the script's only inputs from outside: read
    // from Flatpak's and dpkg's listings, checked for shape on this side
    // (InstalledApps::isFlatpakRef, Packages::isPackageName), each one quoted word
    // after "--". Root reads no path of the user's. It checks everything it is to act
    // on before it removes anything: each ref is one the system-wide installation
    // holds, each package is installed, and APT removes these packages and no other.
    for (const QString& ref : systemRefs)
        script.step(AdminScript::require(QStringLiteral("flatpak info --system -- ") + Admin::shellQuote(ref)
                                             + QStringLiteral(" >/dev/null 2>&1"),
                                         L("Flatpak 应用“{0}”没有安装", ref)));
    for (const QString& package : packages)
        script.step(AdminScript::require(QStringLiteral("test \"$(dpkg-query -W -f='${db:Status-Status}' -- ")
                                             + Admin::shellQuote(package)
                                             + QStringLiteral(" 2>/dev/null)\" = installed"),
                                         L("软件包“{0}”没有安装", package)));
    if (!packages.isEmpty())
        script.step(AdminScript::require(QStringLiteral("test \"$(apt-get -s -q remove -- ") + words(packages)
                                             + QStringLiteral(" 2>/dev/null | grep -c '^Remv ')\" = ")
                                             + QString::number(packages.size()),
                                         L("卸载这些软件包还会卸载其他软件包，没有卸载")));
    // Each manager is tried whatever the other did; the step fails at the end when
    // the first did.
    if (!systemRefs.isEmpty())
        script.step(QStringLiteral("{ flatpak uninstall --system -y --noninteractive -- ") + words(systemRefs)
                    + QStringLiteral(" || quelda_failed=1; }"));
    if (!packages.isEmpty())
        script.step(QStringLiteral("DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -- ") + words(packages));
    if (!systemRefs.isEmpty())
        script.step(QStringLiteral("test -z \"${quelda_failed:-}\""));
    return script.text();
}

QHash<QString, QString> remove(const QList<CleanItem>& targets)
{
    QHash<QString, QString> failures;
    QStringList userRefs;
    QStringList systemRefs;
    QStringList entries; // logical paths of the packages' desktop entries
    for (const CleanItem& item : targets) {
        switch (item.remover) {
        case Remover::trash: break;
        case Remover::flatpakUser:
        case Remover::flatpakSystem: {
            const QString ref = refOf(item.url);
            if (ref.isEmpty())
                failures.insert(item.url, L("不是 Flatpak 应用的安装位置"));
            else
                (item.remover == Remover::flatpakUser ? userRefs : systemRefs).append(ref);
            break;
        }
        case Remover::package: entries.append(Roots::logical(item.url)); break;
        }
    }

    // The package of each entry, as dpkg records it now.
    QHash<QString, QString> packageOf;
    QStringList packages;
    if (!entries.isEmpty()) {
        const Packages::FileRecords records = Packages::fileRecords(entries);
        for (const CleanItem& item : targets) {
            if (item.remover != Remover::package)
                continue;
            const auto record = records.find(Roots::logical(item.url));
            if (!record || !Packages::isPackageName(record->package)) {
                failures.insert(item.url, L("找不到安装它的软件包"));
                continue;
            }
            packageOf.insert(item.url, record->package);
            if (!packages.contains(record->package))
                packages.append(record->package);
        }
    }

    QString userFailure;
    if (!userRefs.isEmpty()) {
        userFailure =
            failureOf(QStringLiteral("flatpak"),
                      runTool(flatpakTool,
                              QStringList{QStringLiteral("uninstall"), QStringLiteral("--user"), QStringLiteral("-y"),
                                          QStringLiteral("--noninteractive"), QStringLiteral("--")}
                                  + userRefs));
    }

    QString packageFailure;
    if (!packages.isEmpty()) {
        const auto removed = dryRun(packages, &packageFailure);
        if (removed) {
            QStringList along;
            for (const QString& name : *removed)
                if (!packages.contains(name))
                    along.append(name);
            if (!along.isEmpty()) {
                packageFailure = L("卸载它还会卸载其他软件包（{0}），没有卸载", along.join(L("、")));
                packages.clear();
            }
        } else {
            packages.clear();
        }
    }
    const bool packageKit = Tools::available(pkconTool);
    if (packageKit && !packages.isEmpty()) {
        // Package names never begin with "-", so they cannot be read as options.
        packageFailure = failureOf(
            QStringLiteral("pkcon"),
            runTool(pkconTool,
                    QStringList{QStringLiteral("remove"), QStringLiteral("-y"), QStringLiteral("-p")} + packages));
    }
    const QStringList adminPackages = packageKit ? QStringList() : packages;
    QString adminFailure;
    if (!systemRefs.isEmpty() || !adminPackages.isEmpty()) {
        if (const auto error = FS::runAsAdmin(adminScript(systemRefs, adminPackages)))
            adminFailure = *error;
    }

    const QSet<QString> adminSet(adminPackages.cbegin(), adminPackages.cend());
    for (const CleanItem& item : targets) {
        if (item.remover == Remover::trash || failures.contains(item.url))
            continue;
        QString why;
        if (item.remover == Remover::package) {
            const QString package = packageOf.value(item.url);
            if (!Packages::hasFiles(package))
                continue;
            why = adminSet.contains(package) ? adminFailure : packageFailure;
        } else {
            if (!FS::exists(item.url))
                continue;
            why = item.remover == Remover::flatpakUser ? userFailure : adminFailure;
        }
        failures.insert(item.url, why.isEmpty() ? L("软件包管理器没有卸载它") : why);
    }
    return failures;
}

} // namespace AppRemoval
