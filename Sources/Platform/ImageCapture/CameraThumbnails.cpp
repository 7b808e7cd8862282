#include "CameraThumbnails.h"

#include "ImageSource.h"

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
    const QSize full = reader.size();
    if (!full.isValid() || qint64(full.width()) * full.height() > maxSourcePixels)
        return {};
    return ImageSource::thumbnail(reader, QSize(maxPixels, maxPixels));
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
