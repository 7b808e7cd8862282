#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Pictures attached to feedback travel as JPEG at quality 85, the longer side at
// most 2400 pixels; smaller pictures keep their size.
namespace FeedbackImage {

constexpr int maxSide = 2400;
constexpr int quality = 85;

// The size a picture is sent at; fractions are dropped. Empty for an empty size.
QSize targetSize(QSize natural);

// The picture re-encoded, without alpha; absent when it cannot be.
std::optional<QByteArray> jpeg(const QImage& image);

} // namespace FeedbackImage
