#include "SimilarScanner.h"

#include "ByteCount.h"
#include "DirWalker.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "FileInfo.h"
#include "ImageSource.h"
#include "Localization.h"
#include "Workers.h"

#include <QDir>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace SimilarScanner {

namespace {

struct Candidate {
    QString path;
    QDateTime date;
    qint64 size = 0;
};

// The lower-cased text after the last dot of the file name; empty without one.
QString extensionOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return QString::fromLocal8Bit(name.data() + dot + 1, qsizetype(name.size() - dot - 1)).toLower();
}

std::vector<Candidate> collect(const QStringList& roots, const DateSource& creationDate)
{
    std::vector<Candidate> found;
    // A file reached twice (overlapping roots, hard links) is one picture: listed
    // twice it could be kept and moved to the Trash in the same group.
    SeenFiles seen;
    const QStringList known = ExternalAppData::knownDirs();
    for (const QString& rawRoot : roots) {
        DirWalker::walk(QDir::cleanPath(rawRoot), [&](const DirWalker::Entry& e) {
            if (e.isHidden())
                return DirWalker::Action::SkipChildren;
            if (e.type() == DT_DIR) {
                const QString path = e.qpath();
                if (FileInfo::hasPackageExtension(path) || ExternalAppData::shouldSkip(path, known))
                    return DirWalker::Action::SkipChildren;
                return DirWalker::Action::Continue;
            }
            if (!imageExts().contains(extensionOf(e.name())))
                return DirWalker::Action::Continue;
            const struct stat* st = e.stat();
            if (!st || !S_ISREG(st->st_mode) || st->st_size < minSize || !seen.firstTime(*st))
                return DirWalker::Action::Continue;
            const QString path = e.qpath();
            const std::optional<QDateTime> date = creationDate ? creationDate(path) : std::nullopt;
            found.push_back({path, date.value_or(distantPast()), qint64(st->st_size)});
            return DirWalker::Action::Continue;
        });
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.date < b.date; });
    return found;
}

qint64 pixelCount(const QString& path)
{
    const std::optional<QSize> size = ImageSource::pixelSize(path);
    return size ? qint64(size->width()) * size->height() : 0;
}

} // namespace

const QSet<QString>& imageExts()
{
    static const QSet<QString> exts = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
                                       QStringLiteral("tiff"), QStringLiteral("webp")};
    return exts;
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<Vision::FeaturePrint> featurePrint(const QImage& bitmap)
{
    return Vision::featurePrint(bitmap);
}

QList<QList<qsizetype>> group(const std::vector<bool>& present, float threshold, const Distance& distance)
{
    const qsizetype n = qsizetype(present.size());
    std::vector<qsizetype> parent(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        parent[size_t(i)] = i;
    const auto find = [&parent](qsizetype x) {
        for (;;) {
            const qsizetype p = parent[size_t(x)];
            if (p == x)
                return x;
            parent[size_t(x)] = parent[size_t(p)];
            x = parent[size_t(x)];
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (!present[size_t(i)])
            continue;
        for (qsizetype j = std::max<qsizetype>(0, i - window); j < i; ++j) {
            if (!present[size_t(j)])
                continue;
            const std::optional<float> d = distance(i, j);
            // A distance equal to the threshold, or not a number, does not join.
            if (d && *d < threshold)
                parent[size_t(find(i))] = find(j);
        }
    }
    QHash<qsizetype, qsizetype> bucketOf;
    QList<QList<qsizetype>> buckets;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype root = find(i);
        auto it = bucketOf.find(root);
        if (it == bucketOf.end()) {
            it = bucketOf.insert(root, buckets.size());
            buckets.append(QList<qsizetype>());
        }
        buckets[*it].append(i);
    }
    buckets.removeIf([](const QList<qsizetype>& b) { return b.size() < 2; });
    return buckets;
}

QList<QList<qsizetype>> group(const std::vector<std::optional<Vision::FeaturePrint>>& prints, float threshold)
{
    const qsizetype n = qsizetype(prints.size());
    std::vector<bool> present(prints.size());
    for (size_t i = 0; i < prints.size(); ++i)
        present[i] = prints[i].has_value();
    // Every distance the grouping may ask for, computed on several threads first:
    // each is independent of the others, and the grouping then runs as it would
    // with the distances asked one by one.
    std::vector<std::optional<float>> distances(static_cast<size_t>(n) * window);
    const auto slot = [](qsizetype i, qsizetype j) { return size_t(i) * window + size_t(i - j - 1); };
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < n;) {
            if (!present[size_t(i)])
                continue;
            for (qsizetype j = std::max<qsizetype>(0, i - window); j < i; ++j)
                if (present[size_t(j)])
                    distances[slot(i, j)] = Vision::distance(*prints[size_t(i)], *prints[size_t(j)]);
        }
    };
    Workers::run(n >= 8 ? QThread::idealThreadCount() - 1 : 0, work);
    return group(present, threshold, [&](qsizetype i, qsizetype j) { return distances[slot(i, j)]; });
}

std::vector<std::optional<Vision::FeaturePrint>> featurePrints(qsizetype n,
                                                               const std::function<QImage(qsizetype)>& picture,
                                                               const std::function<void(qsizetype)>& before)
{
    std::vector<std::optional<Vision::FeaturePrint>> prints(size_t(std::max<qsizetype>(0, n)));
    // Each thread decodes one picture at a time, so no more pictures than threads
    // are in memory at once.
    const auto work = [&](qsizetype i) { prints[size_t(i)] = featurePrint(picture(i)); };
    const int threads = int(std::min<qsizetype>(std::max(1, QThread::idealThreadCount()), n));
    std::atomic<qsizetype> next{0};
    Workers::Team helpers(n >= 4 ? threads - 1 : 0, [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < n;)
            work(i);
    });
    qsizetype announced = 0;
    for (qsizetype taken; (taken = next.fetch_add(1)) < n;) {
        while (announced <= taken)
            before(announced++);
        work(taken);
    }
    while (announced < n)
        before(announced++);
    return prints;
}

QList<CleanItem> scanFolders(const QStringList& roots, double threshold, const Reporter& report)
{
    return scanFolders(roots, threshold, report, [](const QString& path) { return FS::creationDate(path); });
}

QList<CleanItem> scanFolders(const QStringList& roots, double threshold, const Reporter& report,
                             const DateSource& creationDate)
{
    const std::vector<Candidate> candidates = collect(roots, creationDate);
    const qsizetype n = qsizetype(candidates.size());

    std::vector<qint64> pixels(candidates.size(), 0);
    const QString analysing = Localization::lookup(QStringLiteral("正在分析图片 {0}/{1}"));
    const auto prints = featurePrints(
        n,
        [&](qsizetype k) {
            const QString& path = candidates[size_t(k)].path;
            pixels[size_t(k)] = pixelCount(path);
            return ImageSource::thumbnail(path, QSize(thumbnailSide, thumbnailSide));
        },
        [&](qsizetype k) {
            if (k % 10 == 0 && report)
                report(Localization::fill(analysing, {QString::number(k + 1), QString::number(n)}));
        });

    QList<QList<qsizetype>> groups = group(prints, float(threshold));
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QList<qsizetype>& a, const QList<qsizetype>& b) { return a.size() > b.size(); });

    QList<CleanItem> items;
    int position = 0;
    for (const QList<qsizetype>& members : std::as_const(groups)) {
        ++position;
        qsizetype keeper = members.front();
        qint64 total = 0;
        for (qsizetype m : members) {
            total += candidates[size_t(m)].size;
            const bool morePixels = pixels[size_t(m)] > pixels[size_t(keeper)];
            const bool samePixelsLarger = pixels[size_t(m)] == pixels[size_t(keeper)]
                && candidates[size_t(m)].size > candidates[size_t(keeper)].size;
            if (morePixels || samePixelsLarger)
                keeper = m;
        }
        const qint64 reclaimable = total - candidates[size_t(keeper)].size;
        const QString title = L("#{0} · {1} 张 · 可释放 {2}", position, members.size(), ByteCount::file(reclaimable));
        for (qsizetype m : members) {
            const Candidate& c = candidates[size_t(m)];
            const qsizetype slash = c.path.lastIndexOf(u'/');
            const QString folder = FS::tilde(slash > 0 ? c.path.left(slash) : QStringLiteral("/"));
            CleanItem item;
            item.url = c.path;
            item.title = c.path.mid(slash + 1);
            item.detail = m == keeper ? L("【保留·分辨率最高】") + folder : folder;
            item.size = c.size;
            item.date = c.date;
            item.group = title;
            item.preselected = m != keeper;
            item.risk = Risk::safe;
            items.append(item);
        }
    }
    return items;
}

} // namespace SimilarScanner
