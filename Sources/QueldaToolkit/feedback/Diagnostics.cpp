#include "Diagnostics.h"

#include "AtomicFile.h"
#include "BundleInfo.h"
#include "ByteCount.h"
#include "Ditto.h"
#include "FS.h"
#include "HostInfo.h"
#include "Permissions.h"
#include "PreferenceDomain.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

namespace Diagnostics {

namespace {

Sources& installed()
{
    static Sources s;
    return s;
}

QString orQuestionMark(const std::optional<QString>& s)
{
    return s ? *s : QStringLiteral("?");
}

// A locale name from the environment as a language tag: "zh_CN.UTF-8" → "zh-CN".
QString languageTag(QString locale)
{
    locale = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    locale.replace(u'_', u'-');
    return locale;
}

QString permissionsLine()
{
    QList<QPair<QString, std::optional<QString>>> states;
    if (installed().permissions) {
        states = installed().permissions();
    } else {
        Permissions& model = Permissions::shared();
        model.refresh();
        for (Permissions::Kind kind : Permissions::allKinds) {
            const auto status = model.status(kind);
            states.append({Permissions::name(kind), status ? std::optional(Permissions::name(*status)) : std::nullopt});
        }
    }
    QStringList entries;
    for (const auto& [kind, status] : states)
        entries.append(kind + u'=' + orQuestionMark(status));
    return QStringLiteral("Permissions: ") + entries.join(u' ');
}

QString sensorsLine()
{
    const auto temperature = installed().cpuTemperature ? installed().cpuTemperature() : std::nullopt;
    const auto fan = installed().fanRPM ? installed().fanRPM() : std::nullopt;
    const QString t =
        temperature && std::isfinite(*temperature) ? QString::asprintf("%.1f", *temperature) : QStringLiteral("n/a");
    const QString f = fan && std::isfinite(*fan) ? QString::number(qint64(std::trunc(*fan))) : QStringLiteral("n/a");
    return QStringLiteral("Temperature: ") + t + QStringLiteral(", fan: ") + f;
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

bool copyRegularFile(const QString& from, const QString& to)
{
    struct stat st {};
    if (lstat(QFile::encodeName(from).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return QFile::copy(from, to);
}

} // namespace

void setSources(Sources sources)
{
    installed() = std::move(sources);
}

QStringList preferredLanguages()
{
    // The application's own AppleLanguages comes first, as the system's defaults
    // search list puts it; then the locale the session chose.
    QStringList languages;
    if (auto chosen = Defaults::standard().stringArray(QStringLiteral("AppleLanguages")))
        languages = *chosen;
    QStringList session;
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) {
            session = v.split(u':', Qt::SkipEmptyParts);
            break;
        }
    }
    for (const QString& s : std::as_const(session)) {
        const QString tag = languageTag(s);
        if (!tag.isEmpty() && tag != QLatin1String("C") && tag != QLatin1String("POSIX") && !languages.contains(tag))
            languages.append(tag);
    }
    return languages;
}

QStringList summary()
{
    const QString version = orQuestionMark(BundleInfo::string(QStringLiteral("CFBundleShortVersionString")));
    const QString build = orQuestionMark(BundleInfo::string(QStringLiteral("CFBundleVersion")));
    // The permissions are refreshed before anything else is read, as the model's
    // synchronous entries are what the line reports.
    const QString permissions = permissionsLine();
    const QString arch = FS::run(QStringLiteral("/usr/bin/uname"), {QStringLiteral("-m")}).trimmed();
    const QStringList localizations = BundleInfo::preferredLocalizations();
    PreferenceDomain& defaults = Defaults::standard();

    return {
        QStringLiteral("Quelda Toolkit %1 (%2)").arg(version, build),
        HostInfo::systemName(),
        QStringLiteral("Model: ") + HostInfo::modelIdentifier(),
        QStringLiteral("Arch: ") + arch,
        QStringLiteral("Memory: ") + ByteCount::memory(HostInfo::physicalMemory()),
        QStringLiteral("Language: ") + preferredLanguages().mid(0, 3).join(QStringLiteral(", "))
            + QStringLiteral(" / app: ") + (localizations.isEmpty() ? QStringLiteral("?") : localizations.first()),
        permissions,
        QStringLiteral("Menu bar: ") + boolText(defaults.boolValue(QStringLiteral("showMenuBar")))
            + QStringLiteral(", floating: ") + boolText(defaults.boolValue(QStringLiteral("showFloating"))),
        sensorsLine(),
    };
}

QString timestamp(const QDateTime& now)
{
    return now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).replace(u':', u'-');
}

QString folderName(const QDateTime& now)
{
    return QStringLiteral("QueldaToolkit-diagnostics-") + timestamp(now);
}

ExportResult writeArchive(const QStringList& summaryLines, const QDateTime& now)
{
    Ditto::install();
    const QString name = folderName(now);
    const QString home = FS::home();
    ExportResult result;
    const QString desktop = Roots::userFolder(Roots::UserFolder::desktop);
    result.archivePath = desktop + u'/' + name + QStringLiteral(".zip");

    // The staging folder is created private to this user, under a name nobody can
    // guess, so no other account can plant or read files in it.
    QByteArray parentTemplate = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quelda-diagnostics-XXXXXX"));
    if (!mkdtemp(parentTemplate.data()))
        return result;
    const QString parent = QFile::decodeName(parentTemplate);
    const QString folder = parent + u'/' + name;
    QDir().mkpath(folder);

    // The summary is what the archive is for: without it there is nothing to send.
    if (AtomicFile::write(folder + QStringLiteral("/info.txt"), summaryLines.join(u'\n').toUtf8()) != 0) {
        QDir(parent).removeRecursively();
        return result;
    }

    const QString log = home + QStringLiteral("/Library/Logs/QueldaToolkit.log");
    if (FS::exists(log))
        copyRegularFile(log, folder + QStringLiteral("/QueldaToolkit.log"));

    const QDir reports(home + QStringLiteral("/Library/Logs/DiagnosticReports"));
    const QStringList entries =
        reports.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1String("QueldaToolkit")))
            copyRegularFile(reports.filePath(entry), folder + u'/' + entry);
    }

    QDir().mkpath(desktop);
    const Process::Result zipped = Tools::run(
        QStringLiteral("/usr/bin/ditto"),
        {QStringLiteral("-c"), QStringLiteral("-k"), QStringLiteral("--keepParent"), folder, result.archivePath});
    result.written = zipped.started && zipped.exitStatus == 0 && QFileInfo(result.archivePath).isFile();

    QDir(parent).removeRecursively();
    return result;
}

} // namespace Diagnostics
