#include "KdeConfig.h"

#include "DesktopTool.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace KdeConfig {

namespace {

constexpr qsizetype maxValue = 64 * 1024;

QStringList place(const QString& file, const QStringList& groups, const QString& key)
{
    QStringList args{QStringLiteral("--file"), file};
    for (const QString& g : groups)
        args << QStringLiteral("--group") << g;
    args << QStringLiteral("--key") << key;
    return args;
}

bool succeeded(const Process::Result& r)
{
    return r.started && !r.timedOut && r.exitStatus == 0;
}

} // namespace

bool available()
{
    return !DesktopTool::find(QStringLiteral("kreadconfig5")).isEmpty()
        && !DesktopTool::find(QStringLiteral("kwriteconfig5")).isEmpty();
}

std::optional<QString> read(const QString& file, const QStringList& groups, const QString& key)
{
    const Process::Result r = DesktopTool::run(QStringLiteral("kreadconfig5"), place(file, groups, key));
    if (!succeeded(r) || r.out.size() > maxValue)
        return std::nullopt;
    QByteArray out = r.out;
    if (out.endsWith('\n'))
        out.chop(1);
    // The tool prints nothing for a key without a value.
    if (out.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(out);
}

bool write(const QString& file, const QStringList& groups, const QString& key, const QString& value,
           const QString& type)
{
    QStringList args = place(file, groups, key);
    if (!type.isEmpty())
        args << QStringLiteral("--type") << type;
    // The value is the last argument; "--" keeps one that starts with a dash a value.
    args << QStringLiteral("--") << value;
    return succeeded(DesktopTool::run(QStringLiteral("kwriteconfig5"), args));
}

bool remove(const QString& file, const QStringList& groups, const QString& key)
{
    return succeeded(
        DesktopTool::run(QStringLiteral("kwriteconfig5"), place(file, groups, key) << QStringLiteral("--delete")));
}

void announceSettingsChanged()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings"), QStringLiteral("notifyChange"));
    // The change type "settings" (3); no further detail.
    signal << 3 << 0;
    bus.send(signal);
}

} // namespace KdeConfig
