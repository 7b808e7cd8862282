#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding pictures at thumbnail size. The decoder is asked for the reduced size
// up front, so a JPEG is decoded at a fraction of its resolution instead of being
// decoded whole and shrunk afterwards. The picture is turned upright by its EXIF
// orientation. Blocking: call it off the main thread.
namespace CameraThumbnails {

// The picture fitted into `maxPixels` square; a null image when it cannot be read.
QImage decode(const QByteArray& data, int maxPixels);
QImage decodeFile(const QString& path, int maxPixels);

// A small JPEG of the image, the way a camera hands out its thumbnails.
QByteArray encode(const QImage& image);

} // namespace CameraThumbnails
