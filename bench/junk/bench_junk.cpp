// Runs the junk scan once over a home folder and prints the number of items and
// their total size: one scan per process, so that the process as a whole can be set
// beside another tool's (bench/junk/run.sh).
// Usage: bench_junk HOME
#include "JunkScanner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOME\n", argv[0]);
        return 2;
    }
    qputenv("HOME", argv[1]);
    QCoreApplication app(argc, argv);
    const QList<CleanItem> items = JunkScanner::scan([](const QString&) {});
    qint64 bytes = 0;
    for (const CleanItem& item : items)
        bytes += item.size;
    std::printf("%lld %lld\n", static_cast<long long>(items.size()), static_cast<long long>(bytes));
    return 0;
}
