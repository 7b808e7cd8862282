#include "CodeSigning.h"

#include "AtomicFile.h"
#include "BoundedRead.h"
#include "Roots.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const QJsonDocument doc = QJsonDocument::fromJson(BoundedRead::upTo(f, maxTableBytes));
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

// A program's file opened for reading, when it is a regular file. The type is
// checked before opening, so a FIFO is never opened (which would wait for a
// writer), and again on the open file, in case the path changed in between;
// O_NONBLOCK keeps even that open from waiting.
class Program {
public:
    explicit Program(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Program()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // The MD5 digest of the content in lower-case hexadecimal; empty when it cannot be read.
    QByteArray md5() const
    {
        QCryptographicHash hash(QCryptographicHash::Md5);
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n == 0)
                return hash.result().toHex();
            if (n < 0 && errno != EINTR)
                return {};
            if (n > 0)
                hash.addData(QByteArrayView(buffer, n));
        }
    }

private:
    int m_fd = -1;
};

// The file that runs when the path is started, as the system names it: links
// (merged-/usr folders and the alternatives included) resolved.
QString runningFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return Roots::logical(canonical.isEmpty() ? path : canonical);
}

Signature fromPackages(const Program& program, const QString& file, const Packages::FileRecords& records)
{
    Signature s;
    const auto record = records.find(file);
    if (!record)
        return s;
    s.valid = program.md5() == record->md5;
    if (s.valid)
        s.certificates.append(QStringLiteral("Debian: ") + record->package + u' ' + record->version);
    return s;
}

} // namespace

QString tablePath()
{
    return Roots::system(QStringLiteral("/var/lib/QueldaToolkit/code-signatures.json"));
}

Packages::FileRecords packageRecords(const QStringList& paths)
{
    QStringList files;
    files.reserve(paths.size());
    for (const QString& path : paths)
        files.append(runningFile(path));
    return Packages::fileRecords(files);
}

std::optional<Signature> check(const QString& path)
{
    // dpkg's records are read only for code there is to check.
    if (!Program(path).isOpen())
        return std::nullopt;
    return check(path, packageRecords({path}));
}

std::optional<Signature> check(const QString& path, const Packages::FileRecords& records)
{
    // The static code is made from the file itself: a path that cannot be opened
    // (a link whose target is gone) or that is no regular file gives no code object.
    const Program program(path);
    if (!program.isOpen())
        return std::nullopt;
    const QString file = runningFile(path);
    for (const QString& described : {Roots::logical(path), file}) {
        const QJsonValue value = entry(described);
        if (!value.isUndefined())
            return fromEntry(value);
    }
    return fromPackages(program, file, records);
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
    return AtomicFile::write(path, QJsonDocument(table).toJson(), AtomicFile::Folders::make) == 0;
}

} // namespace CodeSigning
