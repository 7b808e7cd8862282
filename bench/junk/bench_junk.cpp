// Times the junk scan over a home folder: prints the best wall time in
// milliseconds, the number of items and their total size.
// Usage: bench_junk HOME [REPEATS]
#include "JunkScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME [REPEATS]\n", argv[0]);
        return 2;
    }
    qputenv("HOME", argv[1]);
    QCoreApplication app(argc, argv);
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    qint64 best = -1;
    qsizetype count = 0;
    qint64 bytes = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QList<CleanItem> items = JunkScanner::scan([](const QString&) {});
        const qint64 ms = timer.elapsed();
        if (best < 0 || ms < best)
            best = ms;
        count = items.size();
        bytes = 0;
        for (const CleanItem& item : items)
            bytes += item.size;
    }
    std::printf("%lld %lld %lld\n", static_cast<long long>(best), static_cast<long long>(count),
                static_cast<long long>(bytes));
    return 0;
}
