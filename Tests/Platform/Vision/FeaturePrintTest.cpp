#include "FeaturePrint.h"
#include "Fixture.h"
#include "ImageSource.h"
#include "PhotoScenes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fingerprint of JPEG bytes as the folder search takes it: written to a file,
// read upright at 512 pixels.
Vision::FeaturePrint printOf(const Fixture& fx, const QByteArray& bytes)
{
    static int n = 0;
    const QString path = Fixture::write(fx.inHome(QString("p%1.jpg").arg(++n)), bytes);
    const auto print = Vision::featurePrint(ImageSource::thumbnail(path, QSize(512, 512)));
    EXPECT_TRUE(print.has_value());
    return print.value_or(Vision::FeaturePrint{});
}

float between(const Vision::FeaturePrint& a, const Vision::FeaturePrint& b)
{
    const std::optional<float> d = Vision::distance(a, b);
    EXPECT_TRUE(d.has_value());
    return d.value_or(NAN);
}

} // namespace

// The similarity levels of the page rest on these bands: copies of one picture stay
// under the level that should find them, different pictures stay at 0.6 or more.
TEST(FeaturePrint, CalibrationBands)
{
    Fixture fx;
    using namespace PhotoScenes;
    constexpr int pictures = 8;
    std::vector<Vision::FeaturePrint> originals;
    for (int i = 0; i < pictures; ++i) {
        SCOPED_TRACE(i);
        const QImage picture = scene(std::uint64_t(1000 + i), QSize(1200, 800));
        const auto original = printOf(fx, jpeg(picture, 90));
        originals.push_back(original);
        const int turn = std::array{3, 6, 8}[size_t(i % 3)];
        struct Copy {
            const char* kind;
            QByteArray bytes;
            float band;
        } copies[] = {
            {"re-encoded", jpeg(picture, 60), 0.15f},
            {"half size", jpeg(picture.scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85), 0.15f},
            {"turned by its tag", jpeg(storedForOrientation(picture, turn), 90, turn), 0.15f},
            {"lightly recoloured", jpeg(recolour(picture, {0.06, 1.08, 1.12}), 90), 0.3f},
            {"cropped 5 %", jpeg(crop(picture, 0.05, 0.02, 0.0, 0.05), 90), 0.3f},
            {"strongly recoloured", jpeg(recolour(picture, {-0.18, 1.3, 0.5}), 90), 0.45f},
            {"cropped 10 %", jpeg(crop(picture, 0.1, 0.1, 0.1, 0.0), 90), 0.45f},
        };
        for (const Copy& c : copies)
            EXPECT_LT(between(original, printOf(fx, c.bytes)), c.band) << c.kind;
    }
    for (int a = 0; a < pictures; ++a)
        for (int b = 0; b < a; ++b)
            EXPECT_GE(between(originals[size_t(a)], originals[size_t(b)]), 0.6f) << a << " and " << b;
}

TEST(FeaturePrint, DistanceIsZeroForItselfAndSymmetric)
{
    const auto a = Vision::featurePrint(PhotoScenes::scene(7, QSize(600, 400)));
    const auto b = Vision::featurePrint(PhotoScenes::crop(PhotoScenes::scene(7, QSize(600, 400)), 0.08, 0, 0, 0.04));
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(*Vision::distance(*a, *a), 0.f);
    EXPECT_FLOAT_EQ(*Vision::distance(*a, *b), *Vision::distance(*b, *a));
}

// Blank pictures have no detail to align: their colours decide, and a blank picture
// is never like one with content.
TEST(FeaturePrint, FlatPictures)
{
    const auto flat = [](QColor c) {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(c);
        return *Vision::featurePrint(img);
    };
    const auto photo = *Vision::featurePrint(PhotoScenes::scene(8, QSize(400, 300)));
    EXPECT_LT(between(flat(QColor(250, 250, 250)), flat(QColor(248, 249, 250))), 0.15f);
    EXPECT_GE(between(flat(Qt::white), flat(Qt::black)), 0.6f);
    EXPECT_GE(between(flat(QColor(128, 128, 128)), photo), 0.6f);
}

TEST(FeaturePrint, WhatCannotBeCompared)
{
    EXPECT_FALSE(Vision::featurePrint(QImage()).has_value());
    // A picture smaller than the grid still has a fingerprint.
    QImage tiny(3, 2, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    ASSERT_TRUE(Vision::featurePrint(tiny).has_value());

    const auto a = *Vision::featurePrint(PhotoScenes::scene(9, QSize(300, 200)));
    Vision::FeaturePrint other = a;
    other.revision = Vision::FeaturePrint::currentRevision + 1;
    EXPECT_FALSE(Vision::distance(a, other).has_value());
    Vision::FeaturePrint broken = a;
    broken.detail[17] = NAN;
    EXPECT_FALSE(Vision::distance(a, broken).has_value());
}
