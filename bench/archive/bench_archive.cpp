// Data generator and timing driver for the archive benchmark (see run.sh).
//   bench_archive tree DIR FILES MEGABYTES   writes FILES files of about MEGABYTES in all
//   bench_archive file PATH MEGABYTES         writes one file of MEGABYTES
//   bench_archive extract ARCHIVE             extracts it as a job would; prints
//                                             "<ms> <peak KiB of this process> <output>"
// Generated contents are half text and half noise, so they compress about as
// well as everyday documents do, and every run writes the same bytes.
#include "Extractor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

struct Noise {
    uint64_t state;
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Contents: runs of 2 KiB of text and 2 KiB of noise, so any part of a file
// compresses to about half.
void fill(char* data, qsizetype size, Noise& noise)
{
    static const QByteArray line = "The quick brown fox jumps over the lazy dog 0123456789.\n";
    for (qsizetype run = 0; run < size; run += 4096) {
        const qsizetype text = qMin<qsizetype>(2048, size - run);
        for (qsizetype i = 0; i < text; ++i)
            data[run + i] = line[(i + qsizetype(noise.state % 7)) % line.size()];
        for (qsizetype i = run + text; i < qMin<qsizetype>(run + 4096, size); i += 8) {
            const uint64_t v = noise.next();
            std::memcpy(data + i, &v, size_t(qMin<qsizetype>(8, size - i)));
        }
    }
}

bool writeFile(const QString& path, qint64 size, Noise& noise)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(qMin<qint64>(size, 1 << 20), '\0');
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, block.size());
        fill(block.data(), n, noise);
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Noise noise{0x9E3779B97F4A7C15ull};
    if (mode == u"tree" && argc == 5) {
        const QString root = QString::fromLocal8Bit(argv[2]);
        const int files = std::atoi(argv[3]);
        const qint64 total = qint64(std::atoi(argv[4])) << 20;
        const qint64 mean = total / files;
        for (int i = 0; i < files; ++i) {
            const QString dir = root + QStringLiteral("/d%1/e%2").arg(i / 2000).arg((i / 100) % 20);
            QDir().mkpath(dir);
            // Sizes spread from a tenth to nearly twice the mean.
            const qint64 size = mean / 10 + qint64(noise.next() % uint64_t(mean * 18 / 10));
            if (!writeFile(dir + QStringLiteral("/f%1.dat").arg(i), size, noise))
                return 1;
        }
        return 0;
    }
    if (mode == u"file" && argc == 4)
        return writeFile(QString::fromLocal8Bit(argv[2]), qint64(std::atoi(argv[3])) << 20, noise) ? 0 : 1;
    if (mode == u"extract" && argc == 3) {
        QElapsedTimer timer;
        timer.start();
        const auto outcome =
            Extractor::runExtract(QString::fromLocal8Bit(argv[2]), std::nullopt, true, [](int, int) {});
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (const auto* failure = std::get_if<Extractor::Failure>(&outcome)) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(failure->message));
            return 1;
        }
        std::printf("%.0f %ld %s\n", ms, peakKiB(), qPrintable(std::get<Extractor::Placed>(outcome).path));
        return 0;
    }
    std::fprintf(stderr, "usage: %s tree DIR FILES MB | file PATH MB | extract ARCHIVE\n", argv[0]);
    return 2;
}
