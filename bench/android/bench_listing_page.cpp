// The file tab shown (off screen) while a phone folder is listed through a tool
// that prints a saved "ls -lab" answer, as a person would open a large folder:
//   bench_listing_page TOOL
// prints "<rows shown> <milliseconds until shown> <longest main-thread gap ms>
// <longest main-thread busy ms> <peak MiB>", the gap being the longest time the
// event loop could not run a 2 ms timer, and the peak the whole process's largest
// resident size (getrusage), the tool's own small process aside.
#include "AndroidFileBrowser.h"
#include "AndroidManager.h"
#include "AndroidView.h"
#include "MainThreadGap.h"
#include "PhoneTools.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TOOL\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AndroidManager::Services services;
    AndroidManager manager(services);
    const QString serial = QStringLiteral("R58M");
    manager.setAdb(QString::fromLocal8Bit(argv[1]));
    manager.setDevices({{serial, QStringLiteral("device"), QStringLiteral("Pixel 7")}});
    manager.setSerial(serial);
    AndroidView page(manager);
    AndroidFileBrowser browser(manager, page);
    browser.resize(900, 700);
    browser.show();

    MainThreadGap gap;
    QElapsedTimer clock;
    int status = 1;
    QObject::connect(&manager, &AndroidManager::filesChanged, &app, [&] {
        const qint64 shown = clock.nsecsElapsed();
        // The view lays out and paints the new rows in later turns of the loop: half a
        // second for those, and a scroll to the last row painted too, before the
        // longest step is read.
        QTimer::singleShot(200, &app, [&] { browser.list()->scrollToBottom(); });
        QTimer::singleShot(500, &app, [&, shown] {
            const int rows = browser.list()->model()->rowCount();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("%d %.1f %.1f %.1f %.1f\n", rows, double(shown) / 1e6, gap.longestMs(), gap.longestBusyMs(),
                        double(usage.ru_maxrss) / 1024.0);
            status = rows > 0 ? 0 : 1;
            app.quit();
        });
    });
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        gap.start();
        manager.list(QStringLiteral("/sdcard/Big"));
    });
    app.exec();
    PhoneTools::pool().waitForDone();
    return status;
}
