// Where the adb tool and the mirroring program are, fetching adb, and mirroring.
#include "AndroidManager.h"

#include "AdbDownload.h"
#include "Localization.h"
#include "Roots.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path names a file (links followed) that may be run.
bool isExecutableFile(const QString& path)
{
    const QByteArray native = path.toLocal8Bit();
    struct stat st {};
    return stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(native.constData(), X_OK) == 0;
}

std::optional<QString> firstExecutable(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

} // namespace

QString AndroidManager::toolsDir()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/platform-tools"));
}

std::optional<QString> AndroidManager::findADB()
{
    // The distribution's own adb comes last: a copy the user installed or fetched
    // is newer and knows wireless pairing, which Debian's does not.
    return firstExecutable({
        toolsDir() + QStringLiteral("/adb"),
        Roots::system(QStringLiteral("/opt/homebrew/bin/adb")),
        Roots::system(QStringLiteral("/usr/local/bin/adb")),
        Roots::inHome(QStringLiteral("Library/Android/sdk/platform-tools/adb")),
        Roots::system(QStringLiteral("/usr/bin/adb")),
    });
}

std::optional<QString> AndroidManager::scrcpy()
{
    QStringList candidates{
        Roots::system(QStringLiteral("/opt/homebrew/bin/scrcpy")),
        Roots::system(QStringLiteral("/usr/local/bin/scrcpy")),
    };
    // Installed by hand, from a snap or a distribution's package: wherever the
    // user's search path leads.
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            candidates.append(folder + QStringLiteral("/scrcpy"));
    }
    return firstExecutable(candidates);
}

void AndroidManager::mirror()
{
    const std::optional<QString> program = scrcpy();
    if (!program || !m_adb || !m_serial)
        return;
    // The mirroring window lives on by itself; a failure to start is not reported.
    QProcess process;
    process.setProgram(*program);
    process.setArguments({QStringLiteral("-s"), *m_serial});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ADB"), *m_adb);
    process.setProcessEnvironment(env);
    process.startDetached();
}

void AndroidManager::downloadADB()
{
    if (m_downloading)
        return;
    const std::optional<AdbDownload::Source> source = AdbDownload::Source::fromSettings();
    if (!source)
        return;
    setDownloading(true);
    setMessage(std::nullopt);
    m_download = std::make_unique<AdbDownload>(*source, toolsDir());
    m_download->start([this](const std::optional<QString>& failure) {
        // The download object is finishing its last call: let it go afterwards.
        m_download.release()->deleteLater();
        setDownloading(false);
        if (failure) {
            setMessage(Message{false, L("下载失败：{0}", *failure)});
            return;
        }
        start();
        setMessage(Message{true, L("ADB 工具已就绪")});
    });
}
