// The disk analyser on one root, as the disk page drives it:
//   bench_disk load ROOT   load() of the root until the last size has arrived;
//                          prints the time, then every child with its size
//   bench_disk big ROOT    the large-file search; prints the time and the files
// The first line is "<milliseconds> <peak resident KiB>".
#include "DiskAnalyzer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "big") != 0)) {
        std::fprintf(stderr, "usage: %s load|big ROOT\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const bool load = std::strcmp(argv[1], "load") == 0;
    DiskAnalyzer analyzer;
    analyzer.setPath({QString::fromLocal8Bit(argv[2])});
    QElapsedTimer clock;
    bool done = false;
    const auto finish = [&] {
        if (done)
            return;
        done = true;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%.1f %ld\n", ms, peakKiB());
        for (const DiskAnalyzer::Entry& e : load ? analyzer.entries() : analyzer.bigFiles())
            std::printf("%lld\t%s\n", static_cast<long long>(e.size.value_or(-1)), e.url.toLocal8Bit().constData());
        app.quit();
    };
    QObject::connect(&analyzer, &DiskAnalyzer::entriesChanged, &app, [&] {
        if (load && !analyzer.loading())
            finish();
    });
    QObject::connect(&analyzer, &DiskAnalyzer::scanningBigChanged, &app, [&] {
        if (!load && !analyzer.scanningBig())
            finish();
    });
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        if (load) {
            analyzer.load();
            if (!analyzer.loading())
                finish();
        } else {
            analyzer.scanBigFiles();
        }
    });
    return app.exec();
}
