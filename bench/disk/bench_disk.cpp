// The disk analyser on one root, as the disk page drives it:
//   bench_disk load ROOT   load() of the root until the last size has arrived;
//                          prints the time, then every child with its size
//   bench_disk sum ROOT    the same, printing the number of children and the sum
//                          of their sizes instead (a flat folder's million lines
//                          would cost more than the load)
//   bench_disk big ROOT    the large-file search; prints the time and the files
// The first line is "<milliseconds> <peak resident KiB> <longest main-thread gap ms>
// <longest main-thread busy ms>"; the gap is the longest time the event loop could
// not run a 2 ms timer, the busy time the main thread's own processor time in that
// stretch (the gap less the time a loaded machine gave other threads), with the
// page's list model and totals updated as the page does.
#include "DiskAnalyzer.h"
#include "DiskListModel.h"
#include "MainThreadGap.h"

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
    const bool sum = argc == 3 && std::strcmp(argv[1], "sum") == 0;
    if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "big") != 0 && !sum)) {
        std::fprintf(stderr, "usage: %s load|sum|big ROOT\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const bool load = std::strcmp(argv[1], "big") != 0;
    DiskAnalyzer analyzer;
    analyzer.setPath({QString::fromLocal8Bit(argv[2])});
    DiskListModel model(analyzer, DiskListModel::Source::entries);
    // What the page reads on every change.
    qint64 shown = 0;
    const auto totals = [&] { shown += analyzer.total() + (analyzer.loading() ? 1 : 0) + model.rowCount(); };
    QObject::connect(&analyzer, &DiskAnalyzer::entriesChanged, &app, totals);
    QObject::connect(&analyzer, &DiskAnalyzer::entriesSized, &app, totals);
    MainThreadGap gap;
    QElapsedTimer clock;
    bool done = false;
    const auto finish = [&] {
        if (done)
            return;
        done = true;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%.1f %ld %.1f %.1f\n", ms, peakKiB(), gap.longestMs(), gap.longestBusyMs());
        if (sum) {
            std::printf("%lld\t%lld\n", static_cast<long long>(analyzer.entries().size()),
                        static_cast<long long>(analyzer.total()));
            app.quit();
            return;
        }
        const auto print = [](const DiskAnalyzer::Entry& e) {
            std::printf("%lld\t%s\n", static_cast<long long>(e.size.value_or(-1)), e.url.toLocal8Bit().constData());
        };
        if (load)
            for (const DiskAnalyzer::Entry& e : analyzer.entries())
                print(e);
        else
            for (const DiskAnalyzer::Entry& e : analyzer.bigFiles())
                print(e);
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
        gap.start();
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
