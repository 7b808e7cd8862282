// Feeds mutated phone answers to the Android readers: device and network-service
// listings, the information and look scripts' answers, folder listings, package
// lists and the wallpaper's media and activity queries. Built with the sanitizers it
// finds faults; built optimised it checks that an answer of 1 MB is read within
// 100 ms and that the whole run stays within 64 MB (the sanitizers' own memory and
// slowness would say nothing about ours).
#include "AndroidManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <random>

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool checkBounds = false;
#else
constexpr bool checkBounds = true;
#endif

// The fixed seed makes the same build repeat the same inputs for the same round count. All readers
// draw from this one generator in turn, so another count also changes what the later readers are
// fed.
std::mt19937 rng(20250);

// Gives 0 to n - 1. n must be at least 1, because the distribution needs its lower bound not to
// exceed its upper one; callers therefore test for empty input or pass size + 1.
int below(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// Works on its own copy, so the sample stays intact for the next round. Edits pile up: each one
// acts on the result of the one before.
QByteArray mutate(QByteArray b)
{
    // Mostly the separators and markers the samples are built from, so that edits hit the
    // structure and not just the text. The byte 0xff is never valid UTF-8 and reaches the reader
    // as a replacement character.
    static const char* const pieces[] = {"\n", "===", ":", "_id=", "/", " ", "\t", "{", "\"", "adb-", "\r\n", "\xff"};
    const int edits = 1 + below(6);
    for (int i = 0; i < edits; ++i) {
        switch (below(6)) {
        case 0:
            // An earlier truncation or removal may have left nothing, and below(0) has no valid
            // range.
            if (!b.isEmpty())
                b[below(int(b.size()))] = char(below(256));
            break;
        case 1: b.insert(below(int(b.size()) + 1), pieces[below(int(std::size(pieces)))]); break;
        case 2:
            if (!b.isEmpty())
                b.remove(below(int(b.size())), 1 + below(8));
            break;
        // The length may be anything from 0 to the full size, so an answer can end in the middle
        // of a line or be empty.
        case 3: b.truncate(below(int(b.size()) + 1)); break;
        case 4:
            if (!b.isEmpty()) {
                // Repeats up to 39 bytes of the answer at another place, which can produce doubled
                // fields or lines; mid() stops at the end of the data.
                const int at = below(int(b.size()));
                b.insert(below(int(b.size())), b.mid(at, below(40)));
            }
            break;
        case 5: b.insert(below(int(b.size()) + 1), QByteArray(below(64), char(below(256)))); break;
        }
    }
    return b;
}

// Pairs a well-formed answer with the parser that takes it. The sample serves both as the seed for
// mutations and as the block repeated for the large input.
struct Reader {
    const char* name;
    QByteArray sample;
    std::function<qsizetype(const QString&)> read; // something of the result, so it is not optimised away
};

const QList<Reader>& readers()
{
    static const QList<Reader> list = {
        {"devices",
         "List of devices attached\nR58M device usb:1-1 product:p model:Pixel_7 device:d transport_id:1\n"
         "192.168.1.5:41237 unauthorized transport_id:2\n",
         [](const QString& t) { return AndroidManager::parseDevices(t).size(); }},
        {"mdns",
         "List of discovered mdns services\nadb-R58N12ABCDE-Xy1Z2w\t_adb-tls-connect._tcp.\t192.168.1.5:41237\n"
         "adb-R58N12ABCDE-Xy1Z2w _adb-tls-pairing._tcp. 192.168.1.5:37000\n",
         [](const QString& t) {
             // Calling serial() on every entry runs that code on the damaged fields too, which
             // counting the entries would not.
             qsizetype n = 0;
             for (const WirelessPhone& p : AndroidManager::parseMDNS(t))
                 n += p.serial().size();
             return n;
         }},
        {"look",
         "Night mode: yes\n===\n{\"android.theme.customization.color_source\":\"preset\","
         "\"android.theme.customization.system_palette\":\"4285f4\"}\n===\n1.15\n===\n"
         "Physical density: 440\nOverride density: 396\n===\n0.5\n===\n34\n",
         [](const QString& t) { return qsizetype(AndroidManager::parseLook(t).density); }},
        {"info",
         "ro.product.model: Pixel 7\nro.build.version.release: 14\nlevel: 87\nstatus: 2\ntemperature: 316\n"
         "Physical size: 1080x2400\n/data 123456 65432 58024 53% /data\n",
         [](const QString& t) { return AndroidManager::parseInfo(t).name.size(); }},
        {"folder",
         "total 24\ndrwxrwx--x 2 root sdcard_rw 4096 2024-01-05 10:20 DCIM\n"
         "-rw-rw---- 1 root sdcard_rw 1200 2024-01-05 10:20 a b.jpg\n",
         [](const QString& t) { return AndroidManager::parseLS(t).size(); }},
        {"packages", "package:com.example.app\npackage:com.tencent.mm\n",
         [](const QString& t) { return AndroidManager::parsePackages(t).size(); }},
        {"media", "Row: 0 _id=57\nRow: 1 _id=58\n", [](const QString& t) { return AndroidManager::mediaId(t).size(); }},
        {"activities", "com.google.android.apps.wallpaper/com.android.wallpaper.picker.CropActivity\n",
         [](const QString& t) { return AndroidManager::wallpaperActivity(t).value_or(QString()).size(); }},
    };
    return list;
}

// Inputs of 1 MB: the sample repeated, random bytes, one long line, and nesting
// that a recursive reader would choke on.
QList<QByteArray> large(const QByteArray& sample)
{
    constexpr qsizetype size = 1 << 20;
    // Whole samples are appended, so this input may pass 1 MB by less than one sample.
    QByteArray repeated;
    while (repeated.size() < size)
        repeated += sample;
    QByteArray noise(size, '\0');
    for (char& c : noise)
        c = char(below(256));
    // The "===" line puts the brackets into the second section, where the "look" sample carries
    // its JSON. They nest 524,288 deep and are balanced, while the last input below opens 262,144
    // braces and closes none.
    QByteArray nested = "x\n===\n" + QByteArray(size / 2, '[') + QByteArray(size / 2, ']');
    return {
        repeated, noise, QByteArray(size, 'a'), QByteArray(size, '/'), nested, QByteArray(size / 4, '{') + "\n===\n"};
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is a high-water mark for the whole process, so the
    // generated inputs and their decoded strings count as well as the readers' own memory.
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    bool ok = true;
    // Gathers every reader's result and is used in the final output, so the calls cannot be
    // dropped as having no effect.
    qsizetype sink = 0;
    for (const Reader& r : readers()) {
        QElapsedTimer timer;
        timer.start();
        qint64 worst = 0;
        for (int i = 0; i < rounds; ++i) {
            const QString text = QString::fromUtf8(mutate(r.sample));
            // Started after the mutation and the decoding, so the slowest time covers the reader
            // alone.
            QElapsedTimer one;
            one.start();
            sink += r.read(text);
            worst = std::max(worst, one.nsecsElapsed());
        }
        qint64 slowestLarge = 0;
        for (const QByteArray& big : large(r.sample)) {
            const QString text = QString::fromUtf8(big);
            QElapsedTimer one;
            one.start();
            sink += r.read(text);
            // elapsed() gives whole milliseconds, so 100.9 ms counts as 100 and still passes the
            // bound below.
            slowestLarge = std::max(slowestLarge, one.elapsed());
        }
        std::printf("%-10s %d mutations in %lld ms, slowest %.1f us; 1 MB answers: slowest %lld ms\n", r.name, rounds,
                    timer.elapsed(), worst / 1000.0, slowestLarge);
        // A slow reader marks the run as failed but does not end it, so the remaining readers are
        // still measured and reported.
        if (checkBounds && slowestLarge > 100) {
            std::fprintf(stderr, "FAILED: %s took %lld ms over 1 MB\n", r.name, slowestLarge);
            ok = false;
        }
    }
    // Read once after the last reader, since the peak never falls and so covers them all.
    const long peak = peakMegabytes();
    std::printf("peak memory %ld MB (%lld)\n", peak, static_cast<long long>(sink % 2));
    if (checkBounds && peak > 64) {
        std::fprintf(stderr, "FAILED: peak memory %ld MB\n", peak);
        ok = false;
    }
    std::printf(ok ? "ok\n" : "FAILED\n");
    return ok ? 0 : 1;
}
