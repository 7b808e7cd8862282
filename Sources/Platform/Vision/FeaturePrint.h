#pragma once

#include <QImage>

#include <array>
#include <optional>

// The visual fingerprint of a picture and the distance between two of them, in
// place of the system's image-analysis framework. Ours is deterministic and needs
// no trained model. A fingerprint keeps
//   - the layout: the lowest spatial frequencies (a cosine transform of a 32 × 32
//     reduction) of the luma and of two colour-opponent planes, each scaled to unit
//     length, so brightness, contrast and saturation changes leave it alone;
//   - the detail: the 64 × 64 luma reduction, compared after its shading is taken
//     out.
// The distance first compares layouts; pictures whose layouts are close enough to
// be the same picture are then aligned (a crop of up to about 12 % a side, or the
// same shift of both sides) and the distance is how badly their details disagree
// at the best alignment, so a re-encoded, resized, turned, recoloured or cropped
// copy stays close while a different picture of the same kind of scene does not.
//
// The scale is calibrated on generated photographs so that the similarity levels
// of the similar-photo page (0.3, 0.45, 0.6) mean what they say. Measured with
// `bench_similar calibrate 400` (400 pictures of 1500 × 1000, each with one copy of
// every kind, read back through the image reader at 512 pixels):
//
//   copy                                   median    p99     max    must stay below
//   re-encoded (quality 55–85)              0.000   0.001   0.001   0.15
//   resized to 25–60 %                      0.001   0.003   0.004   0.15
//   turned by the EXIF tag, not the pixels  0.001   0.001   0.002   0.15
//   light recolour (±8 %, ±10 %, ±15 %)     0.000   0.003   0.007   0.3
//   crop of up to 5 % a side                0.009   0.022   0.027   0.3
//   strong recolour (±20 %, ±30 %, ±50 %)   0.000   0.053   0.082   0.45
//   crop of up to 10 % a side               0.009   0.021   0.027   0.45
//   unrelated pictures (79,800 pairs)       0.742 median, 0.600 least; none below 0.6
//
// (Recolour: brightness, contrast, saturation.)
// Safe to use from any thread.
namespace Vision {

struct FeaturePrint {
    // Prints of different revisions cannot be compared.
    static constexpr int currentRevision = 1;
    static constexpr int layoutSide = 32;
    static constexpr int layoutOrder = 7; // coefficients (u, v) with 0 < u + v ≤ 7
    static constexpr int layoutCount = (layoutOrder + 1) * (layoutOrder + 2) / 2 - 1;
    static constexpr int detailSide = 64;

    int revision = currentRevision;
    // Luma, red–green and yellow–blue coefficients, each of unit length or all zero
    // for a flat plane.
    std::array<std::array<float, layoutCount>, 3> layout{};
    // Standard deviation of each plane in 8-bit levels: how much there is to compare.
    std::array<float, 3> energy{};
    std::array<float, 3> mean{};
    std::array<float, detailSide * detailSide> detail{};
};

// The fingerprint of a picture; absent for an empty picture.
std::optional<FeaturePrint> featurePrint(const QImage& image);

// 0 for the same picture, growing as pictures differ; absent when the prints
// cannot be compared (different revisions, or values that are not numbers).
std::optional<float> distance(const FeaturePrint& a, const FeaturePrint& b);

} // namespace Vision
