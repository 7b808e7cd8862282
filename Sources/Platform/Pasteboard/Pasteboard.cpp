/*
 * Reads and writes the clipboard on top of two calls a subclass supplies: contents(), fetched anew
 * by each reader with null taken as nothing copied, and setContents(), which gets a freshly built
 * QMimeData from each write. read() combines the single readers into one snapshot in an order that
 * matters: the types first, since a stop type ends it there, and the picture last, since the list
 * and the text decide whether it is fetched. The functions on URL lists work only on the bytes
 * passed in.
 */
#include "Pasteboard.h"

#include "PathBytes.h"
#include "QtPasteboard.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

constexpr auto passwordHint = "x-kde-passwordManagerHint";

// The entries of a list of URLs: its lines trimmed, without the empty ones and the
// comments ("#" first), until `each` returns true.
template <typename Each>
void eachUrl(QByteArrayView list, Each each)
{
    while (!list.isEmpty()) {
        const qsizetype end = list.indexOf('\n');
        const QByteArrayView url = (end < 0 ? list : list.first(end)).trimmed();
        // A last line without a newline is still visited: the rest becomes an empty view, which
        // ends the loop after it.
        list = end < 0 ? QByteArrayView() : list.sliced(end + 1);
        if (!url.isEmpty() && !url.startsWith('#') && each(url))
            return;
    }
}

} // namespace

Pasteboard& Pasteboard::general()
{
    // Never deleted, so no destructor runs at exit after the application object is gone.
    static auto* board = new QtPasteboard(QGuiApplication::clipboard());
    return *board;
}

void Pasteboard::noteChange()
{
    ++m_changes;
    emit changed();
}

QStringList Pasteboard::types() const
{
    const QMimeData* data = contents();
    if (!data)
        return {};
    QStringList formats = data->formats();
    // The hint counts only with the value "secret", whitespace around it ignored; its own format
    // stays in the list beside the added type.
    if (formats.contains(QLatin1String(passwordHint)) && data->data(QLatin1String(passwordHint)).trimmed() == "secret")
        formats.append(QLatin1String(concealedType));
    return formats;
}

QStringList Pasteboard::filePaths() const
{
    return localFiles(uriList());
}

QByteArray Pasteboard::uriList() const
{
    const QMimeData* data = contents();
    if (!data || !data->hasUrls())
        return {};
    return data->data(QStringLiteral("text/uri-list"));
}

QStringList Pasteboard::localFiles(const QByteArray& uriList)
{
    QStringList paths;
    eachUrl(uriList, [&paths](QByteArrayView url) {
        const QUrl parsed = QUrl::fromEncoded(url.toByteArray());
        // An entry that gives no path is skipped, so the result can be shorter than the list.
        if (const QString path = PathBytes::fromFileUrl(parsed); !path.isEmpty())
            paths.append(path);
        return false;
    });
    return paths;
}

bool Pasteboard::namesLocalFile(const QByteArray& uriList)
{
    bool found = false;
    eachUrl(uriList, [&found](QByteArrayView url) {
        found =
            url.size() > 5 && QLatin1String(url.data(), 5).compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0;
        return found;
    });
    return found;
}

std::optional<QString> Pasteboard::string() const
{
    // Only a plain-text format counts: Qt would also offer a list of web addresses as text.
    const QMimeData* data = contents();
    if (!data
        || !(data->hasFormat(QStringLiteral("text/plain"))
             || data->hasFormat(QStringLiteral("text/plain;charset=utf-8"))))
        return std::nullopt;
    return data->text();
}

QImage Pasteboard::image() const
{
    const Picture copied = picture();
    return copied.encoded.isEmpty() ? copied.image : QImage::fromData(copied.encoded);
}

Pasteboard::Picture Pasteboard::picture() const
{
    const QMimeData* data = contents();
    if (!data)
        return {};
    const QStringList formats = data->formats();
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList offered;
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()))
            offered.append(format);
    }
    // PNG first: it loses nothing, and every owner of a picture offers it.
    std::stable_partition(offered.begin(), offered.end(), [](const QString& f) { return f == u"image/png"; });
    // A format that is offered but yields no bytes falls through to the next one.
    for (const QString& format : offered) {
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty())
            return {std::move(bytes), {}};
    }
    if (!data->hasImage())
        return {};
    return {{}, qvariant_cast<QImage>(data->imageData())};
}

void Pasteboard::read(const Request& request, Done done)
{
    Snapshot snapshot;
    snapshot.types = types();
    if (std::any_of(snapshot.types.cbegin(), snapshot.types.cend(),
                    [&request](const QString& t) { return request.stopTypes.contains(t); })) {
        done(std::move(snapshot));
        return;
    }
    snapshot.uriList = uriList();
    // Cut before the check below, which therefore sees only the whole lines that were kept.
    snapshot.uriListCut = cutUriList(snapshot.uriList, request.uriListBytes);
    snapshot.text = string();
    if (!namesLocalFile(snapshot.uriList) && (!snapshot.text || snapshot.text->isEmpty())) {
        snapshot.picture = picture();
        // A picture of exactly the bound is kept. One held as a QImage has no encoded bytes, so
        // the bound does not drop it.
        if (snapshot.picture.encoded.size() > request.pictureBytes)
            snapshot.picture = {};
    }
    done(std::move(snapshot));
}

bool Pasteboard::cutUriList(QByteArray& uriList, qsizetype bound)
{
    if (uriList.size() <= bound)
        return false;
    uriList.truncate(bound);
    uriList.truncate(uriList.lastIndexOf('\n') + 1);
    return true;
}

void Pasteboard::clear()
{
    // An empty object rather than null, so clearing takes the same path as any other write.
    setContents(new QMimeData);
}

void Pasteboard::writeText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    setContents(data);
}

void Pasteboard::writeImage(const QImage& image)
{
    auto* data = new QMimeData;
    data->setImageData(image);
    setContents(data);
}

void Pasteboard::writeFiles(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray copied = "copy";
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
        copied += '\n' + urls.back().toEncoded();
    }
    data->setUrls(urls);
    // File managers of the GNOME family paste files only from their own type.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    setContents(data);
}
