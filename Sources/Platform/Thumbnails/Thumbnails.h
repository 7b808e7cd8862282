#pragma once

#include <QImage>
#include <QString>

// Thumbnails of files, as the system's thumbnail service would give them: a current
// thumbnail from the desktop's shared cache (ThumbnailCache) first; otherwise an
// image file is decoded here and a video goes through ffmpegthumbnailer, and what
// was made is stored in the cache for every program that reads it. Blocking and
// possibly slow (a video is decoded by a child process): call it off the main thread.
namespace Thumbnails {

// A picture of the file that fits `pixels` square; a null image when none can be made.
QImage make(const QString& path, int pixels);

} // namespace Thumbnails
