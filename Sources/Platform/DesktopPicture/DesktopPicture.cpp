#include "DesktopPicture.h"

#include "Process.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace DesktopPicture {

namespace {

QMutex overrideMutex;
Backend overridden;

constexpr auto schema = "org.gnome.desktop.background";
constexpr int toolTimeMs = 5000;
// A file URI is a line; anything longer is not one.
constexpr qint64 maxStateBytes = 16 * 1024;

QString gsettings()
{
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

// The desktop's setting is only worth using on a desktop that reads it, reached
// through the session bus that carries the writes to dconf.
bool gnomeDesktop()
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toLower();
    const bool reads = desktop.contains("gnome") || desktop.contains("unity") || desktop.contains("budgie");
    return reads && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && !gsettings().isEmpty();
}

Process::Result runGsettings(const QStringList& args)
{
    Process::Options o;
    o.captureErr = true;
    o.timeLimitMs = toolTimeMs;
    return Process::run(gsettings(), args, o);
}

std::optional<QString> readGnome()
{
    const Process::Result r =
        runGsettings({QStringLiteral("get"), QString::fromLatin1(schema), QStringLiteral("picture-uri")});
    if (!r.started || r.exitStatus != 0)
        return std::nullopt;
    return pathFromUri(QString::fromUtf8(r.out.left(maxStateBytes)));
}

// gsettings reads its value argument as a GVariant text: a quoted string with
// quotes and backslashes escaped.
QString variantString(const QString& text)
{
    QString s = text;
    s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + s + u'\'';
}

std::optional<QString> writeGnome(const QString& path)
{
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    for (const char* key : {"picture-uri", "picture-uri-dark"}) {
        const Process::Result r = runGsettings(
            {QStringLiteral("set"), QString::fromLatin1(schema), QString::fromLatin1(key), variantString(uri)});
        // Older desktops have no dark picture; the light one is all they show.
        if (qstrcmp(key, "picture-uri-dark") == 0 && r.exitStatus != 0)
            break;
        if (!r.started)
            return QStringLiteral("gsettings could not be started");
        if (r.exitStatus != 0)
            return QString::fromUtf8(r.err).trimmed();
    }
    // dconf takes writes it cannot save without complaint: only reading the
    // picture back tells whether the desktop has it.
    if (readGnome() != QFileInfo(path).absoluteFilePath())
        return QString::fromUtf8("桌面没有接受这张图片");
    return std::nullopt;
}

std::optional<QString> readStateFile()
{
    QFile f(stateFilePath());
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxStateBytes)
        return std::nullopt;
    return pathFromUri(QString::fromUtf8(f.readAll()));
}

std::optional<QString> writeStateFile(const QString& path)
{
    const QString file = stateFilePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    out.write(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + '\n');
    if (!out.commit())
        return out.errorString();
    return std::nullopt;
}

} // namespace

std::optional<QString> pathFromUri(QString uri)
{
    uri = uri.trimmed();
    if (uri.size() >= 2 && uri.startsWith(u'\'') && uri.endsWith(u'\''))
        uri = uri.mid(1, uri.size() - 2);
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return url.toLocalFile();
}

QString stateFilePath()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/DesktopPicture.txt"));
}

Backend gnomeBackend()
{
    return {&readGnome, &writeGnome};
}

Backend stateFileBackend()
{
    return {&readStateFile, &writeStateFile};
}

Backend backend()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (overridden.read && overridden.write)
            return overridden;
    }
    static const bool gnome = gnomeDesktop();
    return gnome ? gnomeBackend() : stateFileBackend();
}

void setBackend(Backend b)
{
    QMutexLocker lock(&overrideMutex);
    overridden = std::move(b);
}

} // namespace DesktopPicture
