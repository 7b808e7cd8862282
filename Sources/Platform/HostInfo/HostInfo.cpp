/*
 * Gathers system facts from small text files, uname and sysconf, each with a fallback when a
 * source gives nothing. The name and version functions share one os-release reader and parser, and
 * read the files afresh on each call, so nothing is cached. Failures show as empty texts or zeros,
 * not as errors.
 */
#include "HostInfo.h"

#include "BoundedRead.h"
#include "Roots.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>
#include <unistd.h>

namespace HostInfo {

namespace {

// A file that cannot be opened looks the same as an empty one, which is what the fallbacks test
// for.
QByteArray readSmall(const QString& logicalPath, qint64 limit)
{
    QFile f(Roots::system(logicalPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return BoundedRead::upTo(f, limit);
}

// The standard place, then the fallback the same standard names.
QByteArray osReleaseText()
{
    QByteArray text = readSmall(QStringLiteral("/etc/os-release"), 64 * 1024);
    if (text.isEmpty())
        text = readSmall(QStringLiteral("/usr/lib/os-release"), 64 * 1024);
    return text;
}

} // namespace

QString osRelease(const QString& key)
{
    return osReleaseValue(osReleaseText(), key.toUtf8()).value_or(QString());
}

std::optional<QString> osReleaseValue(const QByteArray& text, const QByteArray& key)
{
    // The equals sign is part of the prefix so that "VERSION" does not match a "VERSION_ID=" line.
    // The first matching line wins.
    const QByteArray prefix = key + '=';
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(prefix))
            continue;
        const QByteArray value = line.mid(prefix.size());
        QByteArray out;
        // The loop starts after the opening quote and stops at the first unescaped one, so "a\"b"
        // gives a"b. A missing closing quote takes the rest of the line, and a lone backslash at
        // its end is kept.
        if (value.startsWith('"')) {
            // Inside double quotes a backslash escapes the next character.
            for (qsizetype i = 1; i < value.size() && value[i] != '"'; ++i)
                out += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
        } else if (value.startsWith('\'')) {
            // For 'abc' end is 4, so 3 characters are taken; without a closing quote, -1 takes the
            // rest.
            const qsizetype end = value.indexOf('\'', 1);
            out = value.mid(1, end < 0 ? -1 : end - 1);
        } else {
            out = value;
        }
        QString result;
        // Filtered after decoding, so control characters written as several bytes are caught too;
        // the length limit then counts only what is kept.
        for (const QChar c : QString::fromUtf8(out)) {
            if (c.category() != QChar::Other_Control)
                result += c;
        }
        return result.left(256);
    }
    return std::nullopt;
}

QString systemName()
{
    const QByteArray text = osReleaseText();
    // A blank PRETTY_NAME counts as missing.
    if (const auto pretty = osReleaseValue(text, "PRETTY_NAME"); pretty && !pretty->trimmed().isEmpty())
        return pretty->trimmed();
    const QString name = osReleaseValue(text, "NAME").value_or(QString()).trimmed();
    const QString version = osReleaseValue(text, "VERSION").value_or(QString()).trimmed();
    if (!name.isEmpty())
        return version.isEmpty() ? name : name + u' ' + version;
    struct utsname u {};
    if (uname(&u) == 0)
        return QStringLiteral("Linux ") + QString::fromUtf8(u.release);
    return QStringLiteral("Linux");
}

Version parseVersion(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = leading.match(text);
    Version v;
    if (!m.hasMatch())
        return v;
    // Groups that did not match are empty and convert to 0, as does a number too large for int.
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
        // "12" with a debian_version of "12.5" gives 12.5.0. A text such as "trixie/sid" parses to
        // 0.0.0, so its major differs and v stays.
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
    // sysconf returns -1 when it cannot tell; 0 then stands for unknown. Widening before the
    // product avoids overflow where long has 32 bits.
    if (pages <= 0 || size <= 0)
        return 0;
    return qint64(pages) * qint64(size);
}

} // namespace HostInfo
