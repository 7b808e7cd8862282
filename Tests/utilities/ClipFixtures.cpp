/*
 * Builds the histories, pasteboard contents and entries that the clipboard tests share. Time and
 * delayed work belong to the test: a history made here reads the world's clock and hands its timed
 * work to the world's queue, so neither moves by itself.
 */
#include "ClipFixtures.h"

#include "ClipboardHistory.h"

#include <QUrl>

// The history refers to this world's fakes and clock, so the world has to outlive it.
std::unique_ptr<ClipboardHistory> ClipWorld::make(const QString& folder)
{
    auto history = std::make_unique<ClipboardHistory>(pasteboard, workspace, hotKeys, folder, [this] { return now; });
    history->setLater([this](int ms, std::function<void()> work) { later.emplace_back(ms, std::move(work)); });
    return history;
}

namespace ClipData {

QMimeData* text(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

QMimeData* files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

QMimeData* image(const QImage& image)
{
    auto* data = new QMimeData;
    data->setImageData(image);
    return data;
}

QImage tinyImage()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

} // namespace ClipData

ClipItem clip(ClipItem::Kind kind, std::optional<QString> text, bool pinned, std::optional<QString> imageFile)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    // Fixed, so entries made by separate calls differ in id but not in date.
    item.date = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    item.kind = kind;
    item.text = std::move(text);
    item.imageFile = std::move(imageFile);
    item.pinned = pinned;
    return item;
}

QList<ClipItem> clips(int count, bool pinned)
{
    QList<ClipItem> items;
    // Counts down: three entries are "entry 3", "entry 2", "entry 1".
    for (int i = 0; i < count; ++i)
        items.append(clip(ClipItem::Kind::text, QStringLiteral("entry %1").arg(count - i), pinned));
    return items;
}
