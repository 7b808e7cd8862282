#include "ImageSource.h"

#include "DecodeBudget.h"
#include "PathBytes.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace ImageSource {

namespace {

bool paletteFormat(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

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
    if (heif_context_read_from_file(file.context.get(), PathBytes::encode(path).constData(), nullptr).code
        != heif_error_Ok)
        return false;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(file.context.get(), &handle).code != heif_error_Ok || !handle)
        return false;
    file.primary.reset(handle);
    return true;
}

// The average of the source pixels each target pixel covers, straight from 8-bit
// RGB rows: no full-size copy in another format on the way.
QImage shrinkRgb888(const uint8_t* pixels, int width, int height, qsizetype stride, QSize target)
{
    QImage out(target, QImage::Format_RGB888);
    if (out.isNull())
        return {};
    const int tw = target.width(), th = target.height();
    std::vector<int> columnStart(size_t(tw) + 1);
    for (int x = 0; x <= tw; ++x)
        columnStart[size_t(x)] = int(qint64(x) * width / tw);
    std::vector<quint32> sums(size_t(tw) * 3);
    for (int y = 0; y < th; ++y) {
        const int top = int(qint64(y) * height / th);
        const int bottom = std::max(top + 1, int(qint64(y + 1) * height / th));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = top; sy < bottom; ++sy) {
            const uint8_t* row = pixels + qsizetype(sy) * stride;
            for (int x = 0; x < tw; ++x) {
                const int left = columnStart[size_t(x)];
                const int right = std::max(left + 1, columnStart[size_t(x) + 1]);
                quint32* sum = &sums[size_t(x) * 3];
                for (int sx = left; sx < right; ++sx) {
                    sum[0] += row[sx * 3];
                    sum[1] += row[sx * 3 + 1];
                    sum[2] += row[sx * 3 + 2];
                }
            }
        }
        uchar* line = out.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            const int left = columnStart[size_t(x)];
            const quint32 count =
                quint32(std::max(left + 1, columnStart[size_t(x) + 1]) - left) * quint32(bottom - top);
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = uchar((sums[size_t(x) * 3 + size_t(c)] + count / 2) / count);
        }
    }
    return out;
}

// The smallest thumbnail stored in the file that still covers the target, if any:
// decoding it costs a fraction of the picture.
std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> usableThumbnail(const heif_image_handle* primary,
                                                                                       QSize target)
{
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> best(nullptr, heif_image_handle_release);
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return best;
    std::vector<heif_item_id> ids(size_t(std::min(count, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()));
    const int longest = std::max(target.width(), target.height());
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &thumb).code != heif_error_Ok || !thumb)
            continue;
        std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> held(thumb, heif_image_handle_release);
        const int side = std::max(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
        if (side < longest)
            continue;
        if (!best || side < std::max(heif_image_handle_get_width(best.get()), heif_image_handle_get_height(best.get())))
            best = std::move(held);
    }
    return best;
}

QImage decodeHeif(const QString& path, QSize box, Fit fit)
{
    HeifFile file;
    if (!openHeif(path, file))
        return {};
    const QSize size(heif_image_handle_get_width(file.primary.get()), heif_image_handle_get_height(file.primary.get()));
    if (!sane(size))
        return {};
    // A stored thumbnail at least as large as the target is decoded instead.
    auto thumbnail = usableThumbnail(file.primary.get(), fitted(size, box, fit));
    const heif_image_handle* handle = thumbnail ? thumbnail.get() : file.primary.get();
    const qint64 pixels = qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle);
    // The decoder's planes (4:2:0, 1.5 bytes a pixel), its copy of them and the RGB
    // image it converts them to (3 bytes a pixel).
    if (pixels * 6 > DecodeBudget::largestDecode)
        return {};
    DecodeBudget::Lease lease(DecodeBudget::shared(), pixels * 6);
    heif_image* raw = nullptr;
    // The rotation and mirroring the file records are applied while decoding.
    if (heif_decode_image(handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code != heif_error_Ok
        || !raw)
        return {};
    std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(raw, heif_image_release);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!data || !sane(QSize(w, h)) || stride < w * 3)
        return {};
    const QSize target = fitted(QSize(w, h), box, fit);
    if (target == QSize(w, h))
        return QImage(data, w, h, stride, QImage::Format_RGB888).copy();
    return shrinkRgb888(data, w, h, stride, target);
}

// A JPEG file starts with a start-of-image marker and another marker.
bool isJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    return head.size() == 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The picture turned and mirrored as the file's orientation says.
QImage oriented(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn & QImageIOHandler::TransformationMirror)
        image = std::move(image).mirrored(true, false);
    if (turn & QImageIOHandler::TransformationFlip)
        image = std::move(image).mirrored(false, true);
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// JPEG through libjpeg itself: the decoder's DCT scaling (down to an eighth a side)
// serves every file, progressive ones included, which Qt's plugin scales only for
// baseline files at a low quality setting. A progressive file still needs all of
// its coefficients in memory, which its lease counts.
QImage decodeJpeg(const QString& path, QSize box, Fit fit, bool* handled)
{
    *handled = false;
    // The orientation is read (by Qt, from the EXIF block) before libjpeg starts:
    // between setjmp and a decoder error's longjmp only plain values and what
    // `state` points to may change.
    const QImageIOHandler::Transformations turn = QImageReader(path, "jpeg").transformation();
    QSize storedBox = box;
    if (turn & QImageIOHandler::TransformationRotate90)
        storedBox.transpose();
    struct State {
        FILE* in = nullptr;
        jpeg_decompress_struct info{};
        JpegErrors errors{};
        std::unique_ptr<DecodeBudget::Lease> lease;
        QImage image;
        ~State()
        {
            jpeg_destroy_decompress(&info);
            if (in)
                std::fclose(in);
        }
    };
    const auto state = std::make_unique<State>();
    state->in = std::fopen(PathBytes::encode(path).constData(), "rbe");
    if (!state->in)
        return {};
    jpeg_decompress_struct& info = state->info;
    info.err = jpeg_std_error(&state->errors.manager);
    state->errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
    };
    state->errors.manager.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&info);
    if (setjmp(state->errors.jump))
        return {};
    jpeg_stdio_src(&info, state->in);
    jpeg_read_header(&info, TRUE);
    if (!sane(QSize(int(info.image_width), int(info.image_height))))
        return *handled = true, QImage();
    // Colour spaces libjpeg cannot turn into RGB (CMYK) go to Qt's plugin.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return {};
    *handled = true;
    const QSize stored(int(info.image_width), int(info.image_height));
    const QSize target = fitted(stored, storedBox, fit);
    // The largest eighth-step reduction that still covers the target.
    int eighths = 8;
    while (eighths > 1 && qint64(stored.width()) * (eighths - 1) / 8 >= target.width()
           && qint64(stored.height()) * (eighths - 1) / 8 >= target.height())
        --eighths;
    info.scale_num = unsigned(eighths);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&info);
    qint64 bytes = qint64(info.output_width) * info.output_height * 4;
    if (info.progressive_mode)
        for (int c = 0; c < info.num_components; ++c)
            bytes += qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks * DCTSIZE2
                * qint64(sizeof(JCOEF));
    if (bytes > DecodeBudget::largestDecode)
        return {};
    state->lease = std::make_unique<DecodeBudget::Lease>(DecodeBudget::shared(), bytes);
    jpeg_start_decompress(&info);
    state->image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (state->image.isNull())
        return {};
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = state->image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    state->lease.reset();
    QImage image = std::move(state->image);
    const QSize left = fitted(image.size(), storedBox, fit);
    if (left != image.size())
        image = image.scaled(left, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return oriented(std::move(image), turn);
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
    if (isJpeg(path)) {
        bool handled = false;
        QImage image = decodeJpeg(path, box, fit, &handled);
        if (handled)
            return image;
    }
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
    // Pixels that index a palette are scaled in true colour: the decoder would scale
    // them in their own format and dither the averages back to the palette's few
    // colours (a two-colour picture came out as black-and-white noise).
    if (stored.isValid() && !paletteFormat(reader.imageFormat())) {
        const QSize target = fitted(stored, storedBox, fit);
        if (target != stored)
            reader.setScaledSize(target);
    }
    // Other formats decode at full size before they are scaled: the whole picture
    // in 32-bit pixels counts against the budget.
    const qint64 bytes = stored.isValid() ? qint64(stored.width()) * stored.height() * 4 : 0;
    if (bytes > DecodeBudget::largestDecode)
        return {};
    DecodeBudget::Lease lease(DecodeBudget::shared(), bytes);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (paletteFormat(image.format()))
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Formats whose header gives no size are scaled after decoding.
    const QSize target = fitted(image.size(), box, fit);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ImageSource
