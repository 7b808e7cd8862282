#include "FeedbackImage.h"

#include <QBuffer>
#include <QImageWriter>

namespace FeedbackImage {

QSize targetSize(QSize natural)
{
    const qint64 w = natural.width(), h = natural.height();
    if (w <= 0 || h <= 0)
        return {};
    const qint64 longer = qMax(w, h);
    if (longer <= maxSide)
        return natural;
    // Integer arithmetic, so the longer side is exactly the limit and the other
    // loses its fraction (3000 × 1001 → 2400 × 800).
    return QSize(int(w * maxSide / longer), int(h * maxSide / longer));
}

std::optional<QByteArray> jpeg(const QImage& image)
{
    const QSize target = targetSize(image.size());
    if (image.isNull() || target.isEmpty())
        return std::nullopt;
    // Transparent areas end up black, as on an opaque canvas that starts zeroed.
    QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    if (target != image.size())
        opaque = opaque.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (opaque.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(opaque) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace FeedbackImage
