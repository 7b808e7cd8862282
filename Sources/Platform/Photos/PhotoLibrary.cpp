#include "PhotoLibrary.h"

#include "AtomicFile.h"
#include "ImageSource.h"
#include "Pools.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace PhotoLibrary {

namespace {

// An index larger than this is not a library this application can read.
constexpr qint64 maxIndexBytes = 64 * 1024 * 1024;
constexpr int maxIdentifierLength = 256;
constexpr int maxPixelSide = 1 << 20;
// The largest original handed out whole (a RAW or a panorama stays well below).
constexpr qint64 maxOriginalBytes = 256LL * 1024 * 1024;

// One writer at a time: each change reads the index, edits it and replaces it.
std::mutex& indexMutex()
{
    static std::mutex m;
    return m;
}

std::mutex& failureMutex()
{
    static std::mutex m;
    return m;
}

std::optional<std::optional<Error>>& failure()
{
    static std::optional<std::optional<Error>> f;
    return f;
}

const QList<QPair<AuthorizationStatus, QString>>& statusNames()
{
    static const QList<QPair<AuthorizationStatus, QString>> names = {
        {AuthorizationStatus::notDetermined, QStringLiteral("notDetermined")},
        {AuthorizationStatus::restricted, QStringLiteral("restricted")},
        {AuthorizationStatus::denied, QStringLiteral("denied")},
        {AuthorizationStatus::authorized, QStringLiteral("authorized")},
        {AuthorizationStatus::limited, QStringLiteral("limited")},
    };
    return names;
}

MediaType mediaType(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s == QLatin1String("image"))
        return MediaType::image;
    if (s == QLatin1String("video"))
        return MediaType::video;
    if (s == QLatin1String("audio"))
        return MediaType::audio;
    return MediaType::unknown;
}

std::optional<QDateTime> date(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return d.isValid() ? std::optional(d.toUTC()) : std::nullopt;
}

int side(const QJsonValue& v)
{
    const double d = v.toDouble(0);
    return d >= 0 && d <= maxPixelSide && d == std::floor(d) ? int(d) : 0;
}

bool validIdentifier(const QString& id)
{
    if (id.isEmpty() || id.size() > maxIdentifierLength)
        return false;
    return std::none_of(id.begin(), id.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The original's absolute path when the index names one inside "originals/".
std::optional<QString> originalPath(const QJsonValue& v)
{
    const QString relative = v.toString();
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(QChar(0)))
        return std::nullopt;
    const QStringList parts = relative.split(u'/');
    if (std::any_of(parts.begin(), parts.end(),
                    [](const QString& p) { return p.isEmpty() || p == u'.' || p == QLatin1String(".."); }))
        return std::nullopt;
    return originalsPath() + u'/' + relative;
}

std::optional<Asset> asset(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    Asset a;
    a.localIdentifier = o.value(QLatin1String("id")).toString();
    const std::optional<QString> file = originalPath(o.value(QLatin1String("file")));
    if (!validIdentifier(a.localIdentifier) || !file)
        return std::nullopt;
    a.file = *file;
    a.mediaType = mediaType(o.value(QLatin1String("mediaType")));
    a.creationDate = date(o.value(QLatin1String("created")));
    a.pixelWidth = side(o.value(QLatin1String("width")));
    a.pixelHeight = side(o.value(QLatin1String("height")));
    a.favorite = o.value(QLatin1String("favorite")).toBool(false);
    a.cloudOnly = o.value(QLatin1String("cloudOnly")).toBool(false);
    a.deletedDate = date(o.value(QLatin1String("deleted")));
    const QJsonArray albums = o.value(QLatin1String("albums")).toArray();
    for (const QJsonValue& album : albums) {
        if (album.isString() && validIdentifier(album.toString()))
            a.albums.append(album.toString());
    }
    return a;
}

// The index as a JSON object; absent when there is none or it cannot be read.
std::optional<QJsonObject> readIndex()
{
    QFile file(indexPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxIndexBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maxIndexBytes + 1);
    if (bytes.size() > maxIndexBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<Error> writeIndex(const QJsonObject& index)
{
    if (const int err = AtomicFile::write(indexPath(), QJsonDocument(index).toJson(QJsonDocument::Indented)))
        return Error{AtomicFile::reason(err)};
    return std::nullopt;
}

// Every asset of the index that holds together, each identifier once (the first).
QList<Asset> allAssets(const QJsonObject& index)
{
    QList<Asset> list;
    QSet<QString> seen;
    const QJsonArray entries = index.value(QLatin1String("assets")).toArray();
    for (const QJsonValue& v : entries) {
        std::optional<Asset> a = asset(v);
        if (a && !seen.contains(a->localIdentifier)) {
            seen.insert(a->localIdentifier);
            list.append(std::move(*a));
        }
    }
    return list;
}

QList<Asset> liveAssets()
{
    const std::optional<QJsonObject> index = readIndex();
    if (!index)
        return {};
    QList<Asset> list = allAssets(*index);
    list.removeIf([](const Asset& a) { return a.deletedDate.has_value(); });
    return list;
}

std::optional<AuthorizationStatus> storedStatus(const QJsonObject& index)
{
    const QString name = index.value(QLatin1String("authorization")).toString();
    for (const auto& [status, text] : statusNames()) {
        if (text == name)
            return status;
    }
    return std::nullopt;
}

// A change the tests made fail; absent when changes go through.
std::optional<std::optional<Error>> pendingFailure()
{
    std::lock_guard lock(failureMutex());
    return failure();
}

} // namespace

QString libraryPath()
{
    return Roots::inUserFolder(Roots::UserFolder::pictures, QStringLiteral("Photos Library.photoslibrary"));
}

QString indexPath()
{
    return libraryPath() + QStringLiteral("/library.json");
}

QString originalsPath()
{
    return libraryPath() + QStringLiteral("/originals");
}

QString statusName(AuthorizationStatus status)
{
    for (const auto& [s, text] : statusNames()) {
        if (s == status)
            return text;
    }
    return {};
}

bool exists()
{
    return readIndex().has_value();
}

AuthorizationStatus authorizationStatus()
{
    const std::optional<QJsonObject> index = readIndex();
    if (!index)
        return AuthorizationStatus::authorized;
    return storedStatus(*index).value_or(AuthorizationStatus::notDetermined);
}

void requestAuthorization(std::function<void(AuthorizationStatus)> handler)
{
    Pools::tasks().start([handler = std::move(handler)] {
        AuthorizationStatus status = AuthorizationStatus::authorized;
        {
            std::lock_guard lock(indexMutex());
            std::optional<QJsonObject> index = readIndex();
            if (index) {
                status = storedStatus(*index).value_or(AuthorizationStatus::notDetermined);
                if (status == AuthorizationStatus::notDetermined) {
                    // The answer the user would give to the question nobody can ask
                    // here; kept, as the system keeps it. A library that cannot be
                    // written to still grants this once.
                    status = AuthorizationStatus::authorized;
                    index->insert(QLatin1String("authorization"), statusName(status));
                    writeIndex(*index);
                }
            }
        }
        if (handler)
            handler(status);
    });
}

QList<Asset> fetchAssets(MediaType type)
{
    QList<Asset> list = liveAssets();
    list.removeIf([type](const Asset& a) { return a.mediaType != type; });
    std::stable_sort(list.begin(), list.end(), [](const Asset& a, const Asset& b) {
        if (a.creationDate.has_value() != b.creationDate.has_value())
            return !a.creationDate.has_value();
        return a.creationDate && *a.creationDate < *b.creationDate;
    });
    return list;
}

QList<Asset> fetchAssets(const QStringList& localIdentifiers)
{
    const QSet<QString> wanted(localIdentifiers.begin(), localIdentifiers.end());
    QList<Asset> list = liveAssets();
    list.removeIf([&wanted](const Asset& a) { return !wanted.contains(a.localIdentifier); });
    return list;
}

QList<Album> albums()
{
    const std::optional<QJsonObject> index = readIndex();
    if (!index)
        return {};
    QList<Album> list;
    QSet<QString> seen;
    const QJsonArray entries = index->value(QLatin1String("albums")).toArray();
    for (const QJsonValue& v : entries) {
        const QJsonObject o = v.toObject();
        Album album{o.value(QLatin1String("id")).toString(), o.value(QLatin1String("title")).toString()};
        if (!validIdentifier(album.localIdentifier) || seen.contains(album.localIdentifier))
            continue;
        seen.insert(album.localIdentifier);
        list.append(std::move(album));
    }
    QHash<QString, int> counts;
    for (const Asset& a : allAssets(*index)) {
        if (a.deletedDate)
            continue;
        for (const QString& album : a.albums)
            ++counts[album];
    }
    for (Album& album : list)
        album.estimatedAssetCount = counts.value(album.localIdentifier);
    return list;
}

// The original's real path; absent for a cloud-only asset or a path that leaves
// "originals/" (the index names a place inside it, and a link there must not lead
// a reader out of the library).
std::optional<QString> localOriginal(const Asset& asset)
{
    if (asset.cloudOnly || asset.file.isEmpty())
        return std::nullopt;
    const QString real = QFileInfo(asset.file).canonicalFilePath();
    const QString originals = QFileInfo(originalsPath()).canonicalFilePath();
    if (real.isEmpty() || originals.isEmpty() || !real.startsWith(originals + u'/'))
        return std::nullopt;
    return real;
}

QImage requestImage(const Asset& asset, QSize targetSize, ContentMode mode)
{
    const std::optional<QString> real = localOriginal(asset);
    if (!real)
        return {};
    return ImageSource::thumbnail(*real, targetSize,
                                  mode == ContentMode::aspectFill ? ImageSource::Fit::fill : ImageSource::Fit::inside);
}

std::optional<ImageData> requestImageData(const Asset& asset)
{
    const std::optional<QString> real = localOriginal(asset);
    if (!real)
        return std::nullopt;
    QFile file(*real);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxOriginalBytes)
        return std::nullopt;
    ImageData data{file.readAll(), {}};
    if (data.bytes.size() != file.size())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForData(data.bytes);
    if (type.name().startsWith(QLatin1String("image/")))
        data.contentType = type.name();
    return data;
}

void deleteAssets(const QStringList& localIdentifiers, Completion completion)
{
    Pools::tasks().start([ids = localIdentifiers, completion = std::move(completion)] {
        if (const auto failed = pendingFailure()) {
            if (completion)
                completion(false, *failed, {});
            return;
        }
        std::optional<Error> error;
        bool found = false;
        QSet<QString> present;
        {
            std::lock_guard lock(indexMutex());
            std::optional<QJsonObject> index = readIndex();
            found = index.has_value();
            if (index) {
                const QSet<QString> wanted(ids.begin(), ids.end());
                const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                QJsonArray entries = index->value(QLatin1String("assets")).toArray();
                QSet<QString> done;
                bool changed = false;
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    const std::optional<Asset> a = asset(entries.at(i));
                    // An identifier listed twice is one asset: the first entry.
                    if (!a || done.contains(a->localIdentifier))
                        continue;
                    done.insert(a->localIdentifier);
                    if (!wanted.contains(a->localIdentifier))
                        continue;
                    present.insert(a->localIdentifier);
                    if (a->deletedDate)
                        continue;
                    QJsonObject o = entries.at(i).toObject();
                    o.insert(QLatin1String("deleted"), now);
                    entries.replace(i, o);
                    changed = true;
                }
                if (changed) {
                    index->insert(QLatin1String("assets"), entries);
                    error = writeIndex(*index);
                }
            }
        }
        // Without an index nothing was moved, and nobody may be told otherwise; nor
        // when not one of the assets is in it.
        QStringList notFound;
        if (found) {
            for (const QString& id : ids) {
                if (!present.contains(id) && !notFound.contains(id))
                    notFound.append(id);
            }
        }
        if (completion)
            completion(found && !error && (!present.isEmpty() || ids.isEmpty()), error, notFound);
    });
}

void setChangeFailure(std::optional<std::optional<Error>> f)
{
    std::lock_guard lock(failureMutex());
    failure() = std::move(f);
}

} // namespace PhotoLibrary
