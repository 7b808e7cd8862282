#include "HostInfo.h"

#include "Roots.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>
#include <unistd.h>

namespace HostInfo {

namespace {

QByteArray readSmall(const QString& logicalPath, qint64 limit)
{
    QFile f(Roots::system(logicalPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

} // namespace

QString osRelease(const QString& key)
{
    const QByteArray prefix = key.toUtf8() + '=';
    // The standard place, then the fallback the same standard names.
    QByteArray text = readSmall(QStringLiteral("/etc/os-release"), 64 * 1024);
    if (text.isEmpty())
        text = readSmall(QStringLiteral("/usr/lib/os-release"), 64 * 1024);
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QByteArray value = line.mid(prefix.size());
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

Version parseVersion(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = leading.match(text);
    Version v;
    if (!m.hasMatch())
        return v;
    v.major = m.captured(1).toInt();
    v.minor = m.captured(2).toInt();
    v.patch = m.captured(3).toInt();
    return v;
}

Version systemVersion()
{
    const QString id = osRelease(QStringLiteral("VERSION_ID"));
    if (!id.isEmpty() && id.front().isDigit()) {
        Version v = parseVersion(id);
        // Debian names only the major release in os-release; the point release is here.
        const Version point = parseVersion(QString::fromUtf8(readSmall(QStringLiteral("/etc/debian_version"), 256)));
        if (point.major == v.major && (point.minor || point.patch))
            v = point;
        return v;
    }
    struct utsname u {};
    if (uname(&u) == 0)
        return parseVersion(QString::fromUtf8(u.release));
    return {};
}

QString modelIdentifier()
{
    QByteArray bytes = readSmall(QStringLiteral("/sys/class/dmi/id/product_name"), 64);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0' || bytes[i] == '\n') {
            bytes.truncate(i);
            break;
        }
    }
    return QString::fromUtf8(bytes);
}

qint64 physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return qint64(pages) * qint64(size);
}

} // namespace HostInfo
