#include "SimilarScanner.h"

#include "ByteCount.h"
#include "CleanGroups.h"
#include "DirWalker.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "FileInfo.h"
#include "ImageSource.h"
#include "Localization.h"
#include "PathBytes.h"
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
    return PathBytes::decode(name.substr(dot + 1)).toLower();
}

std::vector<Candidate> collect(const QStringList& roots, const DateSource& creationDate)
{
    std::vector<Candidate> found;
    // A file reached twice (overlapping roots, hard links) is one picture: listed
    // twice it could be kept and moved to the Trash in the same group.
    SeenFiles seen;
    const QStringList known = ExternalAppData::knownDirs();
    for (const QString& rawRoot : roots) {
        DirWalker::walk(
            QDir::cleanPath(rawRoot),
            [&](const DirWalker::Entry& e) {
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
            },
            1 << 20, DirWalker::RootLink::follow);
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

const QString similarTitleKey = QStringLiteral("#{0} · {1} 张 · 可释放 {2}");

// The titles of groups: the number, the number of pictures and what removing all
// but the kept one frees. The text is looked up once per form.
class SimilarTitles {
public:
    QString make(const QString& number, qsizetype pictures, qint64 reclaimable)
    {
        auto form = m_forms.find(pictures);
        if (form == m_forms.end())
            form = m_forms.insert(pictures, Localization::lookup(similarTitleKey, pictures));
        return Localization::fill(*form, {number, QString::number(pictures), ByteCount::file(reclaimable)});
    }

private:
    QHash<qsizetype, QString> m_forms;
};

// The picture of a group to keep: the most pixels, then the larger file, then the
// first in the group's order (the older).
template <typename Pixels, typename Size>
qsizetype keeperOf(qsizetype count, const Pixels& pixels, const Size& size)
{
    qsizetype keeper = 0;
    for (qsizetype m = 1; m < count; ++m) {
        if (pixels(m) > pixels(keeper) || (pixels(m) == pixels(keeper) && size(m) > size(keeper)))
            keeper = m;
    }
    return keeper;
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

namespace {

// The clustering's sets, joined by path halving.
class Sets {
public:
    explicit Sets(qsizetype n)
        : m_parent(size_t(std::max<qsizetype>(0, n)))
    {
        for (size_t i = 0; i < m_parent.size(); ++i)
            m_parent[i] = qsizetype(i);
    }

    qsizetype find(qsizetype x)
    {
        for (;;) {
            const qsizetype p = m_parent[size_t(x)];
            if (p == x)
                return x;
            m_parent[size_t(x)] = m_parent[size_t(p)];
            x = m_parent[size_t(x)];
        }
    }

    // i joins j's set.
    void join(qsizetype i, qsizetype j) { m_parent[size_t(find(i))] = find(j); }

    // Sets of two or more, each ascending, in the order of their first member.
    QList<QList<qsizetype>> groups()
    {
        QHash<qsizetype, qsizetype> bucketOf;
        QList<QList<qsizetype>> buckets;
        for (qsizetype i = 0; i < qsizetype(m_parent.size()); ++i) {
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

private:
    std::vector<qsizetype> m_parent;
};

} // namespace

QList<QList<qsizetype>> group(const std::vector<bool>& present, float threshold, const Distance& distance)
{
    const qsizetype n = qsizetype(present.size());
    Sets sets(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (!present[size_t(i)])
            continue;
        for (qsizetype j = std::max<qsizetype>(0, i - window); j < i; ++j) {
            if (!present[size_t(j)])
                continue;
            const std::optional<float> d = distance(i, j);
            // A distance equal to the threshold, or not a number, does not join.
            if (d && *d < threshold)
                sets.join(i, j);
        }
    }
    return sets.groups();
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

QList<QList<qsizetype>> groupPictures(qsizetype n, const std::function<QImage(qsizetype)>& picture,
                                      const std::function<void(qsizetype)>& before, float threshold, qsizetype block)
{
    // Pictures are taken a block at a time: the block's prints are made on several
    // threads, then each is compared with the window before it, and only the last
    // window of prints is kept for the next block. The sets come out as group()
    // makes them from all the prints at once, as joining does not depend on order.
    if (block <= 0)
        block = std::max(64, 64 * QThread::idealThreadCount());
    Sets sets(n);
    std::vector<std::optional<Vision::FeaturePrint>> held; // prints of [start - held window, start)
    std::vector<std::optional<float>> distances;
    for (qsizetype start = 0; start < n; start += block) {
        const qsizetype count = std::min(block, n - start);
        std::vector<std::optional<Vision::FeaturePrint>> fresh = featurePrints(
            count, [&](qsizetype k) { return picture(start + k); }, [&](qsizetype k) { before(start + k); });
        const qsizetype kept = qsizetype(held.size());
        held.insert(held.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        fresh = {};
        // held[x] is the print of picture start - kept + x.
        distances.assign(size_t(count) * window, std::nullopt);
        std::atomic<qsizetype> next{0};
        const auto work = [&] {
            for (qsizetype k; (k = next.fetch_add(1)) < count;) {
                const qsizetype x = kept + k;
                if (!held[size_t(x)])
                    continue;
                for (qsizetype d = 1; d <= window && x - d >= 0; ++d)
                    if (held[size_t(x - d)])
                        distances[size_t(k) * window + size_t(d - 1)] =
                            Vision::distance(*held[size_t(x)], *held[size_t(x - d)]);
            }
        };
        Workers::run(count >= 8 ? QThread::idealThreadCount() - 1 : 0, work);
        for (qsizetype k = 0; k < count; ++k)
            for (qsizetype d = 1; d <= window; ++d) {
                const std::optional<float>& distance = distances[size_t(k) * window + size_t(d - 1)];
                // A distance equal to the threshold, or not a number, does not join.
                if (distance && *distance < threshold)
                    sets.join(start + k, start + k - d);
            }
        const qsizetype drop = std::max<qsizetype>(0, qsizetype(held.size()) - window);
        held.erase(held.begin(), held.begin() + drop);
    }
    return sets.groups();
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
    QList<QList<qsizetype>> groups = groupPictures(
        n,
        [&](qsizetype k) {
            const QString& path = candidates[size_t(k)].path;
            pixels[size_t(k)] = pixelCount(path);
            return ImageSource::thumbnail(path, QSize(thumbnailSide, thumbnailSide));
        },
        [&](qsizetype k) {
            if (k % 10 == 0 && report)
                report(Localization::fill(analysing, {QString::number(k + 1), QString::number(n)}));
        },
        float(threshold));
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QList<qsizetype>& a, const QList<qsizetype>& b) { return a.size() > b.size(); });

    QList<CleanItem> items;
    SimilarTitles titles;
    int position = 0;
    for (const QList<qsizetype>& members : std::as_const(groups)) {
        ++position;
        const qsizetype keeper = members[keeperOf(
            members.size(), [&](qsizetype i) { return pixels[size_t(members[i])]; },
            [&](qsizetype i) { return candidates[size_t(members[i])].size; })];
        qint64 total = 0;
        for (qsizetype m : members)
            total += candidates[size_t(m)].size;
        const qint64 reclaimable = total - candidates[size_t(keeper)].size;
        const QString title = titles.make(QString::number(position), members.size(), reclaimable);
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

void retitle(const QList<QList<CleanItem*>>& groups)
{
    SimilarTitles titles;
    CleanGroups::retitle(
        groups, Localization::lookup(similarTitleKey, 2), L("【保留·分辨率最高】"),
        // The kept picture went to the Trash: the one left that a new scan would keep
        // takes its place. Only the sizes of these few pictures are read.
        [](const QList<CleanItem*>& members) {
            std::vector<qint64> pixels;
            pixels.reserve(size_t(members.size()));
            for (const CleanItem* item : members)
                pixels.push_back(pixelCount(item->url));
            return members[keeperOf(
                members.size(), [&](qsizetype i) { return pixels[size_t(i)]; },
                [&](qsizetype i) { return members[i]->size; })];
        },
        [&](const QString& number, const QList<CleanItem*>& members, const CleanItem&, qint64 freed) {
            return titles.make(number, members.size(), freed);
        });
}

} // namespace SimilarScanner
