#include "Xfconf.h"

#include "DesktopTool.h"

namespace Xfconf {

namespace {

constexpr qsizetype maxOutput = 256 * 1024;
const QString tool = QStringLiteral("xfconf-query");

bool succeeded(const Process::Result& r)
{
    return r.started && !r.timedOut && r.exitStatus == 0 && r.out.size() <= maxOutput;
}

} // namespace

bool available()
{
    return !DesktopTool::find(tool).isEmpty();
}

std::optional<QString> read(const QString& channel, const QString& property)
{
    const Process::Result r = DesktopTool::run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property});
    if (!succeeded(r))
        return std::nullopt;
    QByteArray out = r.out;
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

bool write(const QString& channel, const QString& property, const QString& type, const QString& value)
{
    return succeeded(DesktopTool::run(tool,
                                      {QStringLiteral("-c"), channel, QStringLiteral("-p"), property,
                                       QStringLiteral("-n"), QStringLiteral("-t"), type, QStringLiteral("-s"), value}));
}

bool reset(const QString& channel, const QString& property)
{
    return succeeded(
        DesktopTool::run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-r")}));
}

QStringList list(const QString& channel)
{
    const Process::Result r = DesktopTool::run(tool, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!succeeded(r))
        return {};
    QStringList names;
    for (const QByteArray& line : r.out.split('\n')) {
        const QByteArray name = line.trimmed();
        if (name.startsWith('/'))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

} // namespace Xfconf
