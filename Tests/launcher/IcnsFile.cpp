/*
 * Builds an ICNS container in memory, encoding each image as PNG behind its type and length.
 */
#include "IcnsFile.h"

#include <QBuffer>
#include <QtEndian>

namespace {

QByteArray bigEndian(qsizetype value)
{
    char bytes[4];
    qToBigEndian<quint32>(quint32(value), bytes);
    return QByteArray(bytes, 4);
}

} // namespace

QByteArray icnsFile(const QList<std::pair<QByteArray, QImage>>& images)
{
    QByteArray body;
    for (const auto& [type, image] : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The length counts its own eight-byte header too, so a 100-byte PNG is stored as 108.
        body += type.left(4) + bigEndian(png.size() + 8) + png;
    }
    return QByteArray("icns", 4) + bigEndian(body.size() + 8) + body;
}
