/*
 * Fetches the Android platform tools and puts them in place of the local copy. start() downloads
 * the manifest, a worker picks the newest fitting Linux archive, fetchArchive() downloads it to a
 * temporary file while hashing it, and a second worker runs install(). The network handlers work
 * on the object's members; the workers get copies and post their result back through MainThread.
 * Every path that ends the job goes through finish(), which drops the temporary file and calls the
 * callback once.
 */
#include "AdbDownload.h"

#include "AndroidManager.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "PreferenceDomain.h"
#include "Tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

const QString manifestKey = QStringLiteral("adbManifestURL");
const QString folderKey = QStringLiteral("adbDownloadURL");
const QString repository = QStringLiteral("https://dl.google.com/android/repository/");

// No byte for this long ends a transfer.
constexpr int stallLimitMs = 30000;

bool sameServer(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The defaulted comparison goes through the fields in this order, so 35.0.2 is below 36.0.0. The
// major of -1 puts a package without a major number below any that has one.
struct Revision {
    int major = -1, minor = 0, micro = 0;
    auto operator<=>(const Revision&) const = default;
};

QString unpackFailure()
{
    return L("解压失败");
}

// An archive entry that would land outside the folder it is unpacked into.
bool escapes(const QString& entry)
{
    if (entry.startsWith(u'/'))
        return true;
    // Compares whole path parts: "platform-tools/../x" is caught, while a file called "a..b" is
    // not.
    const QStringList parts = entry.split(u'/');
    return parts.contains(QStringLiteral(".."));
}

// Reads errno, so it has to be called right after the call that failed, before anything else can
// change it.
std::optional<QString> fsFailure(const QString& path)
{
    return FS::describe(FS::Error::fromErrno(errno), path);
}

} // namespace

std::optional<AdbDownload::Source> AdbDownload::Source::fromSettings()
{
    PreferenceDomain& defaults = Defaults::standard();
    defaults.registerDefaults(
        {{manifestKey, repository + QStringLiteral("repository2-3.xml")}, {folderKey, repository}});
    Source s{QUrl(defaults.string(manifestKey).value_or(QString()), QUrl::StrictMode),
             QUrl(defaults.string(folderKey).value_or(QString()), QUrl::StrictMode)};
    // A missing setting becomes an empty address, which is not valid and ends here too.
    if (!s.manifest.isValid() || !s.folder.isValid() || !allowed(s.manifest) || !allowed(s.folder))
        return std::nullopt;
    return s;
}

bool AdbDownload::allowed(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Reads the manifest in one pass. The flags record which elements the reader is inside, the
// strings collect one archive's fields, and each archive is judged at its end tag. Only a revision
// and channel that came earlier in the package can therefore count.
std::optional<AdbDownload::Archive> AdbDownload::newestLinuxArchive(const QByteArray& manifest, const Source& source)
{
    struct Candidate {
        Revision revision;
        Archive archive;
    };
    std::optional<Candidate> best;

    QXmlStreamReader xml(manifest);
    // Per package: whether it is the platform tools, its revision and channel.
    bool inTools = false, stable = true, inRevision = false;
    Revision revision;
    // Per archive.
    bool inArchive = false, sha1Checksum = true;
    QString os, arch, url, size, checksum;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"remotePackage") {
                inTools = xml.attributes().value(QLatin1String("path")) == u"platform-tools";
                // A package that names no channel counts as stable.
                stable = true;
                revision = {};
            } else if (!inTools) {
                continue;
            } else if (name == u"channelRef") {
                stable = xml.attributes().value(QLatin1String("ref")) == u"channel-0";
            } else if (name == u"revision") {
                inRevision = true;
            } else if (inRevision && name == u"preview") {
                stable = false;
            } else if (inRevision && (name == u"major" || name == u"minor" || name == u"micro")) {
                bool ok = false;
                // readElementText() also consumes the end tag, so the branch for end elements does
                // not see these fields. A child element inside one is a parse error, which voids
                // the manifest at the end.
                const int v = xml.readElementText().trimmed().toInt(&ok);
                if (!ok || v < 0)
                    stable = false; // an unreadable revision cannot be called the newest
                else
                    (name == u"major" ? revision.major : name == u"minor" ? revision.minor : revision.micro) = v;
            } else if (name == u"archive") {
                inArchive = true;
                // Without this, an archive that lacks a field would take over the value of the one
                // before it.
                os.clear(), arch.clear(), url.clear(), size.clear(), checksum.clear();
                sha1Checksum = true;
            } else if (inArchive && name == u"host-os") {
                os = xml.readElementText().trimmed();
            } else if (inArchive && name == u"host-arch") {
                arch = xml.readElementText().trimmed();
            } else if (inArchive && name == u"url") {
                url = xml.readElementText().trimmed();
            } else if (inArchive && name == u"size") {
                size = xml.readElementText().trimmed();
            } else if (inArchive && name == u"checksum") {
                const QStringView type = xml.attributes().value(QLatin1String("type"));
                // A checksum without a type is taken as SHA-1. Another type rules the archive out,
                // since fetchArchive() computes only SHA-1.
                sha1Checksum = type.isEmpty() || type == u"sha1";
                checksum = xml.readElementText().trimmed().toLower();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"remotePackage") {
                inTools = false;
            } else if (name == u"revision") {
                inRevision = false;
            } else if (inTools && name == u"archive") {
                inArchive = false;
                bool ok = false;
                const qint64 bytes = size.toLongLong(&ok);
                static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
                // An archive that names no architecture is accepted as fitting.
                const bool onLinux = os == u"linux" && (arch.isEmpty() || arch == u"x64" || arch == u"x86_64");
                if (!stable || !onLinux || !ok || bytes <= 0 || bytes > archiveLimit || !sha1Checksum
                    || !hex.match(checksum).hasMatch() || url.isEmpty())
                    continue;
                // A relative address replaces what follows the folder's last slash, so the folder
                // has to end in one. The result must be on the manifest's server, which also rules
                // out a folder set to a different server and absolute addresses that lead
                // elsewhere.
                const QUrl resolved = source.folder.resolved(QUrl(url, QUrl::StrictMode));
                if (!resolved.isValid() || !sameServer(resolved, source.manifest) || !allowed(resolved))
                    continue;
                // Strictly less, so of two archives with the same revision the first one stays.
                if (!best || best->revision < revision)
                    best = Candidate{revision, {resolved, bytes, checksum.toLatin1()}};
            }
        }
    }
    // A manifest that breaks off or is malformed gives nothing, even when a fitting archive was
    // already found.
    if (xml.hasError())
        return std::nullopt;
    if (!best)
        return std::nullopt;
    return best->archive;
}

// Blocks while it runs other programs, so it is called from a worker. Everything up to the first
// rename happens in the staging folder; a failure until then leaves the installed tools as they
// were.
std::optional<QString> AdbDownload::install(const QString& archive, const QString& toolsDir)
{
    const QString parent = QFileInfo(toolsDir).path();
    // A folder of its own beside the tools, on the same file system, so the finished
    // copy moves into place with one rename.
    QTemporaryDir staging(parent + QStringLiteral("/.platform-tools-XXXXXX"));
    if (!staging.isValid())
        return fsFailure(parent);

    Process::Options options;
    options.captureErr = true;
    const QString bsdtar = QStringLiteral("/usr/bin/bsdtar");
    // The names are listed and checked before anything is unpacked, so one bad entry refuses the
    // whole archive.
    const Process::Result listing = Tools::run(bsdtar, {QStringLiteral("-tf"), archive}, options);
    if (!listing.started || listing.exitStatus != 0)
        return unpackFailure();
    for (const QString& entry : QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts)) {
        if (escapes(entry))
            return unpackFailure();
    }
    const Process::Result unpacked =
        Tools::run(bsdtar, {QStringLiteral("-xf"), archive, QStringLiteral("-C"), staging.path()}, options);
    if (!unpacked.started || unpacked.exitStatus != 0)
        return unpackFailure();

    const QString fresh = staging.path() + QStringLiteral("/platform-tools");
    const QString adb = fresh + QStringLiteral("/adb");
    struct stat st {};
    // lstat() does not follow links, so a symbolic link called adb is refused, as is a file its
    // owner may not execute.
    if (lstat(QFile::encodeName(adb).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
        return unpackFailure();
    // Starting it once shows that it runs on this machine, before the working copy is touched.
    if (AndroidManager::run(adb, {QStringLiteral("version")}, {}, AndroidManager::queryLimit).status != 0)
        return unpackFailure();

    // The old copy steps aside first and comes back when the new one cannot take its place.
    const QString aside = staging.path() + QStringLiteral("/previous");
    // exists() follows links and is false for a dangling one. Such a link still occupies the path,
    // hence the second test.
    const bool hadCopy = QFileInfo::exists(toolsDir) || QFileInfo(toolsDir).isSymLink();
    if (hadCopy && std::rename(QFile::encodeName(toolsDir).constData(), QFile::encodeName(aside).constData()) != 0)
        return fsFailure(toolsDir);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(toolsDir).constData()) != 0) {
        // Taken before the old copy is moved back, because that rename may overwrite errno.
        const auto failure = fsFailure(toolsDir);
        if (hadCopy)
            std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(toolsDir).constData());
        return failure;
    }
    return std::nullopt; // the staging folder, the old copy in it, goes with `staging`
}

AdbDownload::AdbDownload(Source source, QString toolsDir, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_toolsDir(std::move(toolsDir))
{
}

AdbDownload::~AdbDownload() = default;

QNetworkReply* AdbDownload::get(const QUrl& url)
{
    QNetworkRequest request(url);
    // Redirects stay on the server the address names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(stallLimitMs);
    QNetworkReply* reply = m_network.get(request);
    reply->setParent(this);
    return reply;
}

// The HTTP status is looked at first, so a 404 is reported as the server's answer and not as Qt's
// error text. A transfer cut off after a 200 is caught by the second test.
std::optional<QString> AdbDownload::failureOf(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return L("服务器返回 {0}", status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    if (!status.isValid())
        return L("服务器没有回应");
    return std::nullopt;
}

void AdbDownload::start(Done done)
{
    m_done = std::move(done);
    QNetworkReply* reply = get(m_source.manifest);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_manifest += reply->readAll();
        if (m_manifest.size() > manifestLimit) {
            // Set before abort(), because abort() leads to the finished handler, which tells by
            // this flag why the transfer ended.
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_tooLarge)
            return finish(L("找不到可下载的 ADB 工具"));
        m_manifest += reply->readAll();
        if (const auto failure = failureOf(reply))
            return finish(failure);
        // The object may be destroyed while the worker runs; the pointer then turns null. The
        // worker itself reads only the manifest and source captured with it.
        const QPointer<AdbDownload> self(this);
        PhoneTools::start([self, manifest = std::move(m_manifest), source = m_source] {
            const std::optional<Archive> archive = newestLinuxArchive(manifest, source);
            MainThread::post(self, [archive](AdbDownload* d) {
                if (!archive)
                    return d->finish(L("找不到可下载的 ADB 工具"));
                d->fetchArchive(*archive);
            });
        });
    });
}

void AdbDownload::fetchArchive(const Archive& archive)
{
    const QString parent = QFileInfo(m_toolsDir).path();
    // Also makes the parent folder that install() needs for its staging folder.
    if (!QDir().mkpath(parent))
        return finish(fsFailure(parent));
    m_file = std::make_unique<QTemporaryFile>(parent + QStringLiteral("/.platform-tools-XXXXXX.zip"));
    if (!m_file->open())
        return finish(fsFailure(parent));
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
    m_received = 0;

    QNetworkReply* reply = get(archive.url);
    // Takes what has arrived, for both readyRead and finished. The running total is checked before
    // the chunk is written, so the file does not grow past the announced size: with 1000 expected
    // and 990 received, a chunk of 20 makes 1010 and ends the transfer.
    auto take = [this, reply, expected = archive.size] {
        const QByteArray chunk = reply->readAll();
        m_received += chunk.size();
        if (m_received > expected) {
            m_tooLarge = true;
            reply->abort();
            return;
        }
        m_hash->addData(chunk);
        if (m_file->write(chunk) != chunk.size())
            reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [this, reply, take, archive] {
        reply->deleteLater();
        // Bytes may have arrived since the last readyRead. This last call can itself go over the
        // size, so the flag is tested again after it.
        if (!m_tooLarge)
            take();
        if (m_tooLarge)
            return finish(L("文件校验不符"));
        if (const auto failure = failureOf(reply))
            return finish(failure);
        // Writes out what is still buffered, since bsdtar reads the file by its path.
        if (!m_file->flush())
            return finish(fsFailure(m_file->fileName()));
        // The total catches a transfer that ended short, the hash one with altered content. Both
        // hashes are lower-case hex: toHex() gives that, and the manifest's was lowered when read.
        if (m_received != archive.size || m_hash->result().toHex() != archive.sha1)
            return finish(L("文件校验不符"));
        // Closing does not remove a temporary file; m_file is held until finish(), so the path
        // lasts while install() reads it.
        m_file->close();
        const QPointer<AdbDownload> self(this);
        PhoneTools::start([self, path = m_file->fileName(), tools = m_toolsDir] {
            const std::optional<QString> failure = install(path, tools);
            MainThread::post(self, [failure](AdbDownload* d) { d->finish(failure); });
        });
    });
}

void AdbDownload::finish(const std::optional<QString>& failure)
{
    m_file.reset(); // the downloaded archive is removed with it
    if (m_done) {
        // Moved out before the call, so a second finish() finds no callback and the callback may
        // set a new one through start(). No member is used after it returns.
        Done done = std::move(m_done);
        m_done = nullptr;
        done(failure);
    }
}
