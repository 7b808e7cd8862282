// Similar-image benchmark and calibration helper.
//
//   bench_similar generate DIR FILES [SEED] [WIDTH HEIGHT] [ORDER]
//       writes FILES photo-like JPEGs (3000 × 2000 unless given) under DIR/photos.
//       About a quarter belong to groups of a picture and one to three copies
//       derived from it (re-encoded, resized, recoloured, cropped, turned by the
//       EXIF orientation tag); a copy is written a few files after its picture, as
//       edits follow the shot they come from, or, with ORDER "shuffled", anywhere
//       in the set (copies made far apart in time). Files smaller than the scan's
//       51,200 bytes are padded after the picture's end. DIR/truth.txt lists every
//       file with its group number (0: no group).
//   bench_similar large DIR
//       writes the pictures that cost a decoder most: progressive JPEGs of
//       16000 × 12000 and 12000 × 9000, HEICs of 8000 × 6000 and 16000 × 12000
//       (where the encoder takes that size), and a baseline JPEG of 12000 × 9000,
//       each with a re-encoded copy; truth as for generate.
//   bench_similar scan DIR THRESHOLD
//       runs our folder scan; prints its wall time in milliseconds on standard error
//       and its groups on standard output, one line of paths per group.
//   bench_similar unread DIR
//       prints how many pictures under DIR the scan's reader gives no picture for
//       (refused as too costly to decode, or damaged), each named on standard error.
//   bench_similar score TRUTH GROUPS
//       reads groups (one line of space-separated paths each, as findimagedupes
//       prints them) and prints the recall (pairs of the truth found in one group)
//       and the false groups (groups holding pictures of more than one truth group
//       or a picture of none).
//   bench_similar calibrate [BASES] [SEED]
//       makes BASES pictures and their derived copies, runs them through the image
//       reader and the fingerprint, and prints the distance table of each kind of
//       copy and of all pairs of unrelated pictures.
#include "FeaturePrint.h"
#include "ImageSource.h"
#include "PhotoScenes.h"
#include "SimilarScanner.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Rng = std::mt19937_64;

double uni(Rng& rng, double a, double b)
{
    return std::uniform_real_distribution<double>(a, b)(rng);
}

// The kinds of derived copy and the band each must stay in.
struct Kind {
    const char* name;
    double band;
};
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"re-encoded", 0.15}, {"resized", 0.15},         {"exif-turned", 0.15}, {"recolour-light", 0.3},
        {"crop-5%", 0.3},     {"recolour-strong", 0.45}, {"crop-10%", 0.45},
    };
    return list;
}

// A derived copy of the picture as JPEG bytes.
QByteArray derive(const QImage& image, int kind, Rng& rng)
{
    using namespace PhotoScenes;
    switch (kind) {
    case 0: return jpeg(image, int(uni(rng, 55, 85)));
    case 1:
        return jpeg(image.scaled(image.size() * uni(rng, 0.25, 0.6), Qt::KeepAspectRatio, Qt::SmoothTransformation),
                    88);
    case 2: {
        const int orientation = std::array{3, 6, 8}[size_t(rng() % 3)];
        return jpeg(storedForOrientation(image, orientation), 90, orientation);
    }
    case 3: return jpeg(recolour(image, {uni(rng, -0.08, 0.08), uni(rng, 0.9, 1.1), uni(rng, 0.85, 1.15)}), 90);
    case 4: return jpeg(crop(image, uni(rng, 0, .05), uni(rng, 0, .05), uni(rng, 0, .05), uni(rng, 0, .05)), 90);
    case 5: return jpeg(recolour(image, {uni(rng, -0.2, 0.2), uni(rng, 0.7, 1.3), uni(rng, 0.5, 1.5)}), 90);
    default: return jpeg(crop(image, uni(rng, 0, .1), uni(rng, 0, .1), uni(rng, 0, .1), uni(rng, 0, .1)), 90);
    }
}

template <typename F>
void parallel(int n, F f)
{
    std::vector<std::thread> threads;
    std::atomic<int> next{0};
    const int count = std::max(1, std::min(4, int(std::thread::hardware_concurrency())));
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < n;)
                f(i);
        });
    for (auto& t : threads)
        t.join();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int generate(const QString& dir, int files, unsigned seed, QSize size, bool shuffled)
{
    QDir().mkpath(dir);
    Rng rng(seed);
    // Units: a picture alone, or a picture with its copies.
    struct Unit {
        int picture;
        std::vector<int> copies; // kinds
    };
    std::vector<Unit> units;
    int count = 0;
    for (int p = 0; count < files; ++p) {
        Unit u{p, {}};
        if (uni(rng, 0, 1) < 0.1) {
            const int copies = 1 + int(rng() % 3);
            for (int c = 0; c < copies && count + 1 + c < files; ++c)
                u.copies.push_back(int(rng() % kinds().size()));
        }
        count += 1 + int(u.copies.size());
        units.push_back(u);
    }
    // The writing order: each copy a few places after its picture.
    struct Job {
        int unit;
        int copy; // -1: the picture
    };
    std::vector<Job> order;
    std::vector<Job> pending;
    for (int u = 0; u < int(units.size()); ++u) {
        order.push_back({u, -1});
        for (int c = 0; c < int(units[size_t(u)].copies.size()); ++c)
            pending.push_back({u, c});
        std::shuffle(pending.begin(), pending.end(), rng);
        while (!pending.empty() && uni(rng, 0, 1) < 0.5) {
            order.push_back(pending.back());
            pending.pop_back();
        }
    }
    order.insert(order.end(), pending.begin(), pending.end());
    if (shuffled)
        std::shuffle(order.begin(), order.end(), rng);

    QFile truth(dir + "/truth.txt");
    if (!truth.open(QIODevice::WriteOnly))
        return 1;
    QTextStream out(&truth);
    // Pictures are made in parallel in batches and written in order, so their
    // creation dates follow the order above.
    constexpr int batch = 32;
    for (size_t start = 0; start < order.size(); start += batch) {
        const int n = int(std::min<size_t>(batch, order.size() - start));
        std::vector<QByteArray> bytes(static_cast<size_t>(n));
        parallel(n, [&](int k) {
            const Job& job = order[start + size_t(k)];
            const Unit& unit = units[size_t(job.unit)];
            const QImage picture = PhotoScenes::scene(std::uint64_t(seed) * 100003 + std::uint64_t(unit.picture), size);
            if (job.copy < 0) {
                bytes[size_t(k)] = PhotoScenes::jpeg(picture, 90);
            } else {
                Rng local(std::uint64_t(seed) * 7919 + std::uint64_t(unit.picture) * 31 + std::uint64_t(job.copy));
                bytes[size_t(k)] = derive(picture, unit.copies[size_t(job.copy)], local);
            }
        });
        for (int k = 0; k < n; ++k) {
            const Job& job = order[start + size_t(k)];
            const Unit& unit = units[size_t(job.unit)];
            const QString name = job.copy < 0 ? QString("p%1.jpg").arg(unit.picture, 5, 10, QChar('0'))
                                              : QString("p%1-%2-%3.jpg")
                                                    .arg(unit.picture, 5, 10, QChar('0'))
                                                    .arg(job.copy)
                                                    .arg(kinds()[size_t(unit.copies[size_t(job.copy)])].name);
            const QString path = QString("%1/photos/f%2/%3").arg(dir).arg((start + size_t(k)) / 250).arg(name);
            QDir().mkpath(QFileInfo(path).path());
            QByteArray& data = bytes[size_t(k)];
            if (data.size() < SimilarScanner::minSize)
                data.append(QByteArray(SimilarScanner::minSize - data.size() + 100, '\0'));
            writeFile(path, data);
            out << path << '\t' << (unit.copies.empty() ? 0 : unit.picture + 1) << '\n';
        }
    }
    return 0;
}

// A JPEG written progressively (every coefficient is needed before any row).
QByteArray progressiveJpeg(const QImage& image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return buffer.data();
}

int large(const QString& dir)
{
    QDir().mkpath(dir + "/photos");
    QFile truth(dir + "/truth.txt");
    if (!truth.open(QIODevice::WriteOnly))
        return 1;
    QTextStream out(&truth);
    int group = 0;
    const auto put = [&](const QString& name, const QByteArray& picture, const QByteArray& copy) {
        if (picture.isEmpty() || copy.isEmpty()) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(name));
            return;
        }
        ++group;
        for (const auto& [suffix, bytes] : {std::pair{QString(), picture}, std::pair{QString("-copy"), copy}}) {
            const QString path =
                dir + "/photos/" + QFileInfo(name).completeBaseName() + suffix + '.' + QFileInfo(name).suffix();
            writeFile(path, bytes);
            out << path << '\t' << group << '\n';
        }
    };
    // Scenes drawn small and enlarged: the decoder's work is the size, not the detail.
    const auto scene = [](int seed, QSize size) {
        return PhotoScenes::scene(std::uint64_t(seed), QSize(1600, 1200))
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    {
        const QImage a = scene(11, QSize(16000, 12000));
        put("progressive-192mp.jpg", progressiveJpeg(a, 85), progressiveJpeg(a, 70));
    }
    {
        const QImage b = scene(12, QSize(12000, 9000));
        put("progressive-108mp.jpg", progressiveJpeg(b, 85), PhotoScenes::jpeg(b, 70));
        put("baseline-108mp.jpg", PhotoScenes::jpeg(scene(13, QSize(12000, 9000)), 85),
            PhotoScenes::jpeg(scene(13, QSize(12000, 9000)), 60));
    }
    {
        const QImage c = scene(14, QSize(8000, 6000));
        put("heic-48mp.heic", PhotoScenes::heic(c, 50), PhotoScenes::heic(c, 30));
    }
    {
        const QImage d = scene(15, QSize(16000, 12000));
        put("heic-192mp.heic", PhotoScenes::heic(d, 30), PhotoScenes::jpeg(d, 60));
    }
    return 0;
}

int scan(const QString& dir, double threshold)
{
    QElapsedTimer timer;
    timer.start();
    const QList<CleanItem> items = SimilarScanner::scanFolders({dir}, threshold, {});
    fprintf(stderr, "%lld\n", timer.elapsed());
    QString group;
    QStringList line;
    for (const CleanItem& item : items) {
        if (item.groupTitle() != group && !line.isEmpty()) {
            printf("%s\n", qPrintable(line.join(' ')));
            line.clear();
        }
        group = item.groupTitle();
        line.append(item.url);
    }
    if (!line.isEmpty())
        printf("%s\n", qPrintable(line.join(' ')));
    return 0;
}

int unread(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    int refused = 0;
    for (const QString& file : std::as_const(files)) {
        if (ImageSource::thumbnail(file, QSize(SimilarScanner::thumbnailSide, SimilarScanner::thumbnailSide))
                .isNull()) {
            ++refused;
            fprintf(stderr, "not read: %s\n", qPrintable(file));
        }
    }
    printf("%d of %lld pictures not read\n", refused, qlonglong(files.size()));
    return 0;
}

int score(const QString& truthFile, const QString& groupsFile)
{
    QHash<QString, int> truth;
    QHash<int, int> sizes;
    QFile t(truthFile);
    if (!t.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray& line : t.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 2) {
            const QString path = QDir::cleanPath(QString::fromLocal8Bit(f[0]));
            truth.insert(path, f[1].toInt());
            if (f[1].toInt() > 0)
                ++sizes[f[1].toInt()];
        }
    }
    qint64 truthPairs = 0;
    for (int s : std::as_const(sizes))
        truthPairs += qint64(s) * (s - 1) / 2;
    QFile g(groupsFile);
    if (!g.open(QIODevice::ReadOnly))
        return 1;
    qint64 found = 0;
    int groups = 0, falseGroups = 0;
    for (const QByteArray& line : g.readAll().split('\n')) {
        const QList<QByteArray> paths = line.simplified().split(' ');
        if (paths.size() < 2)
            continue;
        ++groups;
        QHash<int, int> members;
        for (const QByteArray& p : paths)
            ++members[truth.value(QDir::cleanPath(QString::fromLocal8Bit(p)), 0)];
        if (members.size() > 1 || members.contains(0))
            ++falseGroups;
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            if (it.key() > 0)
                found += qint64(it.value()) * (it.value() - 1) / 2;
    }
    printf("groups %d  recall %.3f (%lld of %lld pairs)  false groups %d\n", groups,
           truthPairs ? double(found) / truthPairs : 1.0, found, truthPairs, falseGroups);
    return 0;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

int calibrate(int bases, unsigned seed)
{
    QTemporaryDir tmp;
    const QSize size(1500, 1000);
    std::vector<std::optional<Vision::FeaturePrint>> prints(static_cast<size_t>(bases));
    std::vector<std::vector<double>> bands(kinds().size());
    std::mutex mutex;
    const auto printOf = [&](const QByteArray& bytes, const QString& name) {
        const QString path = tmp.path() + '/' + name;
        writeFile(path, bytes);
        auto p = Vision::featurePrint(ImageSource::thumbnail(path, QSize(512, 512)));
        QFile::remove(path);
        return p;
    };
    parallel(bases, [&](int b) {
        const QImage picture = PhotoScenes::scene(std::uint64_t(seed) * 100003 + std::uint64_t(b), size);
        const auto base = printOf(PhotoScenes::jpeg(picture, 90), QString("b%1.jpg").arg(b));
        std::vector<double> d(kinds().size());
        for (size_t k = 0; k < kinds().size(); ++k) {
            Rng rng(std::uint64_t(seed) * 31 + std::uint64_t(b) * 17 + k);
            const auto copy = printOf(derive(picture, int(k), rng), QString("d%1-%2.jpg").arg(b).arg(k));
            d[k] = base && copy ? Vision::distance(*base, *copy).value_or(NAN) : NAN;
        }
        std::lock_guard lock(mutex);
        prints[size_t(b)] = base;
        for (size_t k = 0; k < kinds().size(); ++k)
            bands[k].push_back(d[k]);
    });
    printf("%-16s %7s %7s %7s %7s  %s\n", "copy", "median", "p99", "max", "band", "over band");
    for (size_t k = 0; k < kinds().size(); ++k) {
        const auto& v = bands[k];
        const long over = std::count_if(v.begin(), v.end(), [&](double x) { return !(x < kinds()[k].band); });
        printf("%-16s %7.3f %7.3f %7.3f %7.2f  %ld of %zu\n", kinds()[k].name, quantile(v, .5), quantile(v, .99),
               quantile(v, 1), kinds()[k].band, over, v.size());
    }
    std::vector<std::vector<double>> rows(static_cast<size_t>(bases));
    parallel(bases, [&](int a) {
        for (int b = 0; b < a; ++b)
            if (prints[size_t(a)] && prints[size_t(b)])
                rows[size_t(a)].push_back(Vision::distance(*prints[size_t(a)], *prints[size_t(b)]).value_or(NAN));
    });
    std::vector<double> unrelated;
    for (auto& r : rows)
        unrelated.insert(unrelated.end(), r.begin(), r.end());
    const long below = std::count_if(unrelated.begin(), unrelated.end(), [](double x) { return !(x >= 0.6); });
    printf("%-16s %7.3f %7s %7.3f  min; q0.0001 %.3f; below 0.6: %ld of %zu pairs (%.4f %%)\n", "unrelated",
           quantile(unrelated, .5), "", quantile(unrelated, 0), quantile(unrelated, 0.0001), below, unrelated.size(),
           100.0 * double(below) / double(std::max<size_t>(1, unrelated.size())));
    return 0;
}

// The closest pairs among the given files.
int pairs(const QStringList& files)
{
    std::vector<std::optional<Vision::FeaturePrint>> prints(static_cast<size_t>(files.size()));
    parallel(int(files.size()), [&](int i) {
        prints[size_t(i)] = Vision::featurePrint(ImageSource::thumbnail(files[i], QSize(512, 512)));
    });
    std::vector<std::tuple<double, int, int>> all;
    for (int a = 0; a < int(files.size()); ++a)
        for (int b = 0; b < a; ++b)
            if (prints[size_t(a)] && prints[size_t(b)])
                all.emplace_back(Vision::distance(*prints[size_t(a)], *prints[size_t(b)]).value_or(NAN), a, b);
    std::sort(all.begin(), all.end());
    for (size_t k = 0; k < std::min<size_t>(60, all.size()); ++k)
        printf("%.3f  %s  %s\n", std::get<0>(all[k]), qPrintable(files[std::get<1>(all[k])]),
               qPrintable(files[std::get<2>(all[k])]));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "generate")
        return generate(args[2], args[3].toInt(), args.size() > 4 ? args[4].toUInt() : 1,
                        args.size() > 6 ? QSize(args[5].toInt(), args[6].toInt()) : QSize(3000, 2000),
                        args.value(7) == QLatin1String("shuffled"));
    if (args.size() >= 3 && args[1] == "large")
        return large(args[2]);
    if (args.size() >= 4 && args[1] == "scan")
        return scan(args[2], args[3].toDouble());
    if (args.size() >= 3 && args[1] == "unread")
        return unread(args[2]);
    if (args.size() >= 4 && args[1] == "score")
        return score(args[2], args[3]);
    if (args.size() >= 2 && args[1] == "calibrate")
        return calibrate(args.size() > 2 ? args[2].toInt() : 400, args.size() > 3 ? args[3].toUInt() : 1);
    if (args.size() >= 3 && args[1] == "pairs")
        return pairs(args.mid(2));
    fprintf(stderr,
            "usage: bench_similar generate DIR FILES [SEED] [W H] [ORDER] | large DIR | scan DIR THRESHOLD | "
            "unread DIR | score TRUTH GROUPS | "
            "calibrate [BASES] [SEED]\n");
    return 2;
}
