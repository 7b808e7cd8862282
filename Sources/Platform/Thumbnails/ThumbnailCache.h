#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The desktop's shared thumbnail cache, as the freedesktop thumbnail standard lays
// it out: $XDG_CACHE_HOME/thumbnails (else ~/.cache/thumbnails) with one folder per
// size (normal 128, large 256, x-large 512, xx-large 1024 pixels), each thumbnail a
// PNG named by the MD5 digest of its file's URI and carrying that URI and the
// file's modification time, which must still match for the thumbnail to count.
// File managers and image viewers fill and read the same cache. Blocking; any thread.
namespace ThumbnailCache {

// The cache's folder.
QString folder();
// The URI the cache knows an absolute path by ("file://" and the path's bytes,
// percent-encoded as the desktop's file managers encode them).
QString uri(const QString& path);
// The size folder whose thumbnails fit `pixels` (the largest one above that).
int classSize(int pixels);
// Where the thumbnail of the path is kept at a size.
QString thumbnailPath(const QString& path, int classSize);

// A current thumbnail of the file of at least `pixels` (a larger size serves when
// the fitting one is missing); absent when there is none, when the file changed
// since it was made, or when the cached file is not such a thumbnail.
std::optional<QImage> lookup(const QString& path, int pixels);

// Stores a thumbnail made for the file at a class size as an 8-bit RGBA PNG,
// private to the user and replaced in one step, so a reader never sees half a
// file. False when it could not be stored, when the picture is larger than the
// class size, or when the file is not one to keep thumbnails of (the cache's own
// files, files that changed while the thumbnail was made).
bool store(const QString& path, const QImage& thumbnail, int classSize, const QString& mimeType);

} // namespace ThumbnailCache
