/*
 * Turns the JSON reply of a picture archive into checked BingImage values and derives their web
 * addresses and file names. Both parsers, one for the first picture and one for the list, unwrap
 * the reply with archiveImages and pass entries through fromJson. An entry that passes keeps the
 * base's scheme, host and port and has a non-empty file name.
 */
#include "BingImage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The archive lists eight pictures; a reply far larger than that is no archive.
constexpr qsizetype maxArchiveBytes = 1024 * 1024;
constexpr qsizetype maxEntries = 64;

QString textField(const QVariantMap& entry, const char* key)
{
    const QVariant v = entry.value(QString::fromLatin1(key));
    // A missing key or a value of another type, such as a number, gives an empty string and
    // doesn't reject the entry.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QUrl joined(const QUrl& base, const QString& id, const char* suffix)
{
    // Plain concatenation, not URL resolution: with "/th?id=A" the suffix lands inside the query,
    // giving "/th?id=A_UHD.jpg".
    return QUrl(base.toString(QUrl::FullyEncoded) + id + QString::fromLatin1(suffix), QUrl::TolerantMode);
}

std::optional<QJsonArray> archiveImages(const QByteArray& body)
{
    if (body.size() > maxArchiveBytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue images = doc.object().value(QStringLiteral("images"));
    if (!images.isArray())
        return std::nullopt;
    return images.toArray();
}

} // namespace

QUrl BingImage::full(const QUrl& base) const
{
    return joined(base, id, "_UHD.jpg");
}

QUrl BingImage::thumb(const QUrl& base) const
{
    return joined(base, id, "_800x480.jpg");
}

QString BingImage::fileName() const
{
    // "/th?id=OHR.A" becomes "OHR.A.jpg"; without "id=" the whole id is used, less its slashes.
    const qsizetype at = id.lastIndexOf(QStringLiteral("id="));
    QString name = at < 0 ? id : id.mid(at + 3);
    name.remove(u'/');
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    // A name of dots alone would leave a hidden file or a folder's own name.
    if (name.isEmpty() || name.count(u'.') == name.size())
        return {};
    return name.left(200) + QStringLiteral(".jpg");
}

std::optional<BingImage> BingImage::fromJson(const QVariantMap& entry, const QUrl& base)
{
    const QVariant urlbase = entry.value(QStringLiteral("urlbase"));
    if (urlbase.typeId() != QMetaType::QString)
        return std::nullopt;
    BingImage image{urlbase.toString(), textField(entry, "title"), textField(entry, "copyright"),
                    textField(entry, "startdate")};
    // The path is pasted after the host: anything but one leading slash ("//x",
    // "@other.host/x") would name another host.
    if (!image.id.startsWith(u'/') || image.id.startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl full = image.full(base);
    // Checks the address as parsed, after the prefix test on the raw text.
    if (!full.isValid() || full.scheme() != base.scheme() || full.host() != base.host() || full.port() != base.port()
        || !full.userInfo().isEmpty())
        return std::nullopt;
    if (image.fileName().isEmpty())
        return std::nullopt;
    return image;
}

std::optional<BingImage> BingImage::newest(const QByteArray& body, const QUrl& base)
{
    const auto images = archiveImages(body);
    // Only the first entry is tried: if it is unusable the result is nullopt, not the second
    // entry.
    if (!images || images->isEmpty() || !images->first().isObject())
        return std::nullopt;
    auto image = fromJson(images->first().toObject().toVariantMap(), base);
    if (image)
        image->copyright.clear();
    return image;
}

std::optional<QList<BingImage>> BingImage::parseArchive(const QByteArray& body, const QUrl& base)
{
    const auto images = archiveImages(body);
    // An unreadable reply gives nullopt, while a readable one without usable entries gives an
    // empty list.
    if (!images)
        return std::nullopt;
    QList<BingImage> out;
    for (const QJsonValue& v : *images) {
        // Counts accepted entries, so skipped ones don't use up the limit.
        if (out.size() >= maxEntries)
            break;
        if (!v.isObject())
            continue;
        if (auto image = fromJson(v.toObject().toVariantMap(), base))
            out.append(*image);
    }
    return out;
}
