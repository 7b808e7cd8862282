#include "CodeSigning.h"

#include "Roots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

namespace CodeSigning {

namespace {

constexpr qint64 maxTableBytes = 4 * 1024 * 1024;
constexpr int maxCertificates = 16;

// The table as last read, kept while the file is unchanged: a scan checks every
// launch job's program against it.
struct Cache {
    QMutex mutex;
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QJsonObject table;
};

Cache& cache()
{
    static Cache c;
    return c;
}

QJsonObject readTable(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly) || f.size() > maxTableBytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(maxTableBytes));
    return doc.isObject() ? doc.object() : QJsonObject();
}

QJsonValue entry(const QString& logicalPath)
{
    const QString path = tablePath();
    const QFileInfo info(path);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    if (c.path != path || c.size != info.size() || c.modified != info.lastModified()) {
        c.table = readTable(path);
        c.path = path;
        c.size = info.size();
        c.modified = info.lastModified();
    }
    return c.table.value(logicalPath);
}

Signature fromEntry(const QJsonValue& value)
{
    Signature s;
    if (value.isString()) {
        s.valid = value.toString() == QLatin1String("adhoc");
        return s;
    }
    const QJsonValue certificates = value.toObject().value(QLatin1String("certificates"));
    if (!certificates.isArray())
        return s;
    s.valid = true;
    for (const QJsonValue& c : certificates.toArray()) {
        if (s.certificates.size() == maxCertificates)
            break;
        // A subject that is not a text ends the chain: nothing after it can be shown.
        if (!c.isString())
            break;
        s.certificates.append(c.toString());
    }
    return s;
}

} // namespace

QString tablePath()
{
    return Roots::system(QStringLiteral("/var/lib/QueldaToolkit/code-signatures.json"));
}

std::optional<Signature> check(const QString& path)
{
    // The static code is made from the file itself: a path that cannot be opened
    // (a link whose target is gone) gives no code object to check.
    QFile program(path);
    if (!program.open(QIODevice::ReadOnly))
        return std::nullopt;
    program.close();
    return fromEntry(entry(Roots::logical(path)));
}

bool record(const QString& logicalPath, Kind kind, const QString& subject)
{
    const QString path = tablePath();
    QJsonObject table = readTable(path);
    switch (kind) {
    case Kind::Unsigned: table.remove(logicalPath); break;
    case Kind::Invalid: table.insert(logicalPath, QStringLiteral("invalid")); break;
    case Kind::AdHoc: table.insert(logicalPath, QStringLiteral("adhoc")); break;
    case Kind::Certificate:
        table.insert(logicalPath, QJsonObject{{QStringLiteral("certificates"), QJsonArray{subject}}});
        break;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(table).toJson());
    return f.commit();
}

} // namespace CodeSigning
