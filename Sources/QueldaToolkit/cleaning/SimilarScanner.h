#pragma once

#include "CleanItem.h"
#include "FeaturePrint.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Groups of visually similar images (burst shots, the same picture saved twice,
// lightly cropped or recoloured copies) in folders, and the fingerprinting and
// grouping the photo-library search shares. No state; runs on a background task.
namespace SimilarScanner {

using Reporter = std::function<void(const QString&)>;
// Where a file's creation date comes from (tests replace it: birth times cannot be set).
using DateSource = std::function<std::optional<QDateTime>(const QString& path)>;
// The distance between the pictures at two indices; absent when it cannot be computed.
using Distance = std::function<std::optional<float>(qsizetype i, qsizetype j)>;

// Files smaller than this are not looked at.
constexpr qint64 minSize = 51200;
// Each picture is compared with this many pictures before it in date order.
constexpr int window = 30;
// Fingerprints are taken from pictures scaled to this longest side.
constexpr int thumbnailSide = 512;

// Lower-case extensions of the files that count as images.
const QSet<QString>& imageExts();

// The date a file without a creation date sorts by: the earliest date there is.
QDateTime distantPast();

std::optional<Vision::FeaturePrint> featurePrint(const QImage& bitmap);

// Clusters n pictures, in their order: each one is compared with the `window`
// pictures before it that have a fingerprint, and joins a compared one's group when
// their distance is below the threshold (a distance equal to it, or not a number,
// does not join; a failed comparison is skipped). Groups of two or more, each in
// ascending order; groups in the order of their first member.
QList<QList<qsizetype>> group(const std::vector<bool>& present, float threshold, const Distance& distance);
QList<QList<qsizetype>> group(const std::vector<std::optional<Vision::FeaturePrint>>& prints, float threshold);

// The fingerprints of n pictures, computed on several threads with a bounded
// number of pictures decoded at once. `before(k)` runs on the calling thread, in
// index order, as picture k is taken up; the results are in index order.
std::vector<std::optional<Vision::FeaturePrint>> featurePrints(qsizetype n,
                                                               const std::function<QImage(qsizetype)>& picture,
                                                               const std::function<void(qsizetype)>& before);

// The fingerprints of n pictures grouped as group() groups them, holding only the
// prints a comparison still needs (a block being made and the window before it),
// so the memory does not grow with the number of pictures. `before` as for
// featurePrints; `block` pictures are taken at a time (0: by the processor count).
QList<QList<qsizetype>> groupPictures(qsizetype n, const std::function<QImage(qsizetype)>& picture,
                                      const std::function<void(qsizetype)>& before, float threshold,
                                      qsizetype block = 0);

// Walks the folders, fingerprints every image, groups similar ones and returns one
// item per group member; in each group the picture with the most pixels (then the
// larger file, then the older) is kept and the others preselected.
QList<CleanItem> scanFolders(const QStringList& roots, double threshold, const Reporter& report);
QList<CleanItem> scanFolders(const QStringList& roots, double threshold, const Reporter& report,
                             const DateSource& creationDate);

// Titles groups of pictures again from the members left after some went to the
// Trash (ScanModel::Retitle): a group's number stays, the count and the space to free
// are those of the members left. When the kept picture is among those gone, the one
// left that a scan would keep takes its place. A group whose title this scanner did
// not make is left as it is.
void retitle(const QList<QList<CleanItem*>>& groups);

} // namespace SimilarScanner
