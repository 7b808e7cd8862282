// The disk page shown (off screen) while the analyser loads a folder, as a person
// would open it: bench_disk_page ROOT prints "<milliseconds to the last size>
// <longest main-thread gap ms>", the gap being the longest time the event loop
// could not run a 2 ms timer while the page painted and took every size.
#include "DiskAnalyzer.h"
#include "DiskView.h"
#include "MainThreadGap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DiskAnalyzer analyzer;
    analyzer.setPath({QString::fromLocal8Bit(argv[1])});
    DiskView view(analyzer);
    view.resize(900, 700);
    MainThreadGap gap;
    QElapsedTimer clock;
    bool started = false;
    QObject::connect(&analyzer, &DiskAnalyzer::entriesChanged, &app, [&] {
        if (started && !analyzer.loading()) {
            // One more turn of the loop, so the final list is painted too.
            QTimer::singleShot(0, &app, [&] {
                std::printf("%.1f %.1f\n", double(clock.nsecsElapsed()) / 1e6, gap.longestMs());
                app.quit();
            });
        }
    });
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        gap.start();
        started = true;
        view.show(); // the page loads its folder when shown
    });
    return app.exec();
}
