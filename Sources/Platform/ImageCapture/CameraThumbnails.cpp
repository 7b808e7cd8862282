#include "CameraThumbnails.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace CameraThumbnails {

namespace {

// Pictures larger than this many pixels are not decoded at all: a crafted header
// must not make the decoder allocate gigabytes.
constexpr qint64 maxSourcePixels = qint64(200) * 1000 * 1000;

QImage read(QImageReader& reader, int maxPixels)
{
    maxPixels = std::max(1, maxPixels);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || qint64(full.width()) * full.height() > maxSourcePixels)
        return {};
    // The orientation may swap the sides, so the box is square and the fit is exact either way.
    if (full.width() > maxPixels || full.height() > maxPixels)
        reader.setScaledSize(full.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > maxPixels || image.height() > maxPixels))
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage decode(const QByteArray& data, int maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, maxPixels);
}

QImage decodeFile(const QString& path, int maxPixels)
{
    QImageReader reader(path);
    return read(reader, maxPixels);
}

QByteArray encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace CameraThumbnails
