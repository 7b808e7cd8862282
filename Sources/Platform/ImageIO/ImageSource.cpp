#include "ImageSource.h"

#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace ImageSource {

namespace {

bool sane(QSize size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= maxPixels;
}

// HEIF files are recognised by their content: a ".jpg" exported from a phone may
// be one, and a ".heic" may be anything.
bool isHeif(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    if (head.size() < 12)
        return false;
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return result == heif_filetype_yes_supported;
}

struct HeifFile {
    std::unique_ptr<heif_context, void (*)(heif_context*)> context{nullptr, heif_context_free};
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> primary{nullptr, heif_image_handle_release};
};

// Parses the file's boxes, not its pixels.
bool openHeif(const QString& path, HeifFile& file)
{
    // libheif wants to be initialised once before its decoders are looked up; it
    // stays initialised for the life of the process.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
    file.context.reset(heif_context_alloc());
    if (!file.context)
        return false;
    // The decoding threads are ours to count: callers already decode in parallel.
    heif_context_set_max_decoding_threads(file.context.get(), 0);
    if (heif_context_read_from_file(file.context.get(), QFile::encodeName(path).constData(), nullptr).code
        != heif_error_Ok)
        return false;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(file.context.get(), &handle).code != heif_error_Ok || !handle)
        return false;
    file.primary.reset(handle);
    return true;
}

QImage decodeHeif(const QString& path, QSize box, Fit fit)
{
    HeifFile file;
    if (!openHeif(path, file))
        return {};
    const QSize size(heif_image_handle_get_width(file.primary.get()), heif_image_handle_get_height(file.primary.get()));
    if (!sane(size))
        return {};
    heif_image* raw = nullptr;
    // The rotation and mirroring the file records are applied while decoding.
    if (heif_decode_image(file.primary.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
            != heif_error_Ok
        || !raw)
        return {};
    std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(raw, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || !sane(QSize(w, h)) || stride < w * 3)
        return {};
    // A view of libheif's buffer; the scaling below (or copy()) makes the result own its pixels.
    const QImage view(pixels, w, h, stride, QImage::Format_RGB888);
    const QSize target = fitted(view.size(), box, fit);
    if (target == view.size())
        return view.copy();
    return view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QSize fitted(QSize size, QSize box, Fit fit)
{
    if (size.isEmpty() || box.isEmpty())
        return size;
    const QSize scaled = size.scaled(box, fit == Fit::inside ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    if (scaled.width() >= size.width() || scaled.height() >= size.height())
        return size;
    return scaled.expandedTo(QSize(1, 1));
}

std::optional<QSize> pixelSize(const QString& path)
{
    if (isHeif(path)) {
        HeifFile file;
        if (!openHeif(path, file))
            return std::nullopt;
        const QSize size(heif_image_handle_get_width(file.primary.get()),
                         heif_image_handle_get_height(file.primary.get()));
        return size.isValid() && !size.isEmpty() ? std::optional(size) : std::nullopt;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? std::optional(size) : std::nullopt;
}

QImage thumbnail(const QString& path, QSize box, Fit fit)
{
    if (isHeif(path))
        return decodeHeif(path, box, fit);
    QImageReader reader(path);
    return thumbnail(reader, box, fit);
}

QImage thumbnail(QImageReader& reader, QSize box, Fit fit)
{
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (stored.isValid() && !sane(stored))
        return {};
    // The decoder scales the stored pixels, before the orientation turns them; a
    // quarter turn swaps which side of the box each side must fit.
    QSize storedBox = box;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        storedBox.transpose();
    if (stored.isValid()) {
        const QSize target = fitted(stored, storedBox, fit);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Formats whose header gives no size are scaled after decoding.
    const QSize target = fitted(image.size(), box, fit);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ImageSource
