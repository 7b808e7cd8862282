#include "Pasteboard.h"

#include "QtPasteboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr auto passwordHint = "x-kde-passwordManagerHint";

} // namespace

Pasteboard& Pasteboard::general()
{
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
    if (formats.contains(QLatin1String(passwordHint)) && data->data(QLatin1String(passwordHint)).trimmed() == "secret")
        formats.append(QLatin1String(concealedType));
    return formats;
}

QStringList Pasteboard::filePaths() const
{
    const QMimeData* data = contents();
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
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
    const QMimeData* data = contents();
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

void Pasteboard::clear()
{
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
