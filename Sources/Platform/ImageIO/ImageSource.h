#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QImageReader;

// Reading image files the way the system's image library does: the pixel size from
// the file's header without decoding it, and a picture decoded upright (the EXIF
// orientation applied) at a reduced size, scaled by the decoder itself where the
// format allows (JPEG decodes at 1/2, 1/4 or 1/8 of its size). HEIC and HEIF go
// through libheif, every other format through Qt's image plugins. Image files are
// outside data: a file that is not an image, is damaged or claims an absurd size
// reads as absent. Safe to call from any thread and from several at once.
namespace ImageSource {

// Pictures above this many pixels are refused rather than decoded, and so are
// those whose decoding would take more memory than DecodeBudget::largestDecode.
constexpr qint64 maxPixels = 400'000'000;

// Width and height as the header states them, before any orientation is applied;
// absent when the file cannot be read as an image.
std::optional<QSize> pixelSize(const QString& path);

// How a picture is sized into a box.
enum class Fit {
    inside, // the whole picture within the box (aspect fit)
    fill,   // the box covered, the picture's shorter side on the box's (aspect fill)
};

// The picture upright, scaled to the box as `fit` says and never enlarged; a null
// image when the file cannot be decoded.
QImage thumbnail(const QString& path, QSize box, Fit fit = Fit::inside);
// The same through Qt's image plugins alone, for a picture that is no file of its
// own (bytes in memory) or whose format the caller names.
QImage thumbnail(QImageReader& reader, QSize box, Fit fit = Fit::inside);

// The size a picture of `size` gets in `box` under `fit`, never larger than `size`.
QSize fitted(QSize size, QSize box, Fit fit);

} // namespace ImageSource
