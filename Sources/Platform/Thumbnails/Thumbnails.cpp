#include "Thumbnails.h"

#include "ImageSource.h"
#include "ThumbnailCache.h"
#include "Tools.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace Thumbnails {

namespace {

// A video that takes longer than this to give a frame gets none.
constexpr int videoTimeLimitMs = 20000;

std::optional<qint64> modified(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QImage fit(QImage image, int pixels)
{
    if (!image.isNull() && (image.width() > pixels || image.height() > pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A frame of a video, by the desktop's video thumbnailer, which decodes in a
// process of its own what this one never has to parse.
QImage videoFrame(const QString& path, int pixels)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString frame = dir.filePath(QStringLiteral("frame.png"));
    Process::Options options;
    options.timeLimitMs = videoTimeLimitMs;
    const Process::Result r = Tools::run(QStringLiteral("/usr/bin/ffmpegthumbnailer"),
                                         {QStringLiteral("-i"), path, QStringLiteral("-o"), frame, QStringLiteral("-s"),
                                          QString::number(pixels), QStringLiteral("-c"), QStringLiteral("png")},
                                         options);
    if (!r.started || r.timedOut || r.exitStatus != 0)
        return {};
    QImageReader reader(frame, "png");
    return ImageSource::thumbnail(reader, QSize(pixels, pixels));
}

} // namespace

QImage make(const QString& path, int pixels)
{
    pixels = std::max(1, pixels);
    if (const auto cached = ThumbnailCache::lookup(path, pixels))
        return fit(*cached, pixels);

    // Made at the cache's size, so every program that reads the cache can use it.
    const int size = ThumbnailCache::classSize(pixels);
    const auto before = modified(path);
    static const QMimeDatabase mimes;
    QString mimeType;
    // A picture at no more than the size, through the image plugins; a null image
    // when the file is no image this system reads.
    QImageReader reader(path);
    QImage made = ImageSource::thumbnail(reader, QSize(size, size));
    if (!made.isNull()) {
        mimeType = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    } else if (before) {
        const QMimeType type = mimes.mimeTypeForFile(path);
        if (type.name().startsWith(QLatin1String("video/"))) {
            made = videoFrame(path, size);
            mimeType = type.name();
        }
    }
    if (made.isNull())
        return {};
    // A file that changed while it was read must not be cached under its new date.
    if (before && modified(path) == before)
        ThumbnailCache::store(path, made, size, mimeType);
    return fit(made, pixels);
}

} // namespace Thumbnails
