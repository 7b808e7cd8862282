// The main window (off screen, its first start's welcome sheet dismissed)
// switching through every page of the sidebar twice, as a person clicking along
// it, or 20 times through the pages named (their raw values, "磁盘分析"):
// bench_page_switch [--sync-writes] [PAGE…] prints, over all switches, "<longest
// gap ms> <median gap ms> <switches>", a switch's gap being the longest time the
// event loop could not run a 2 ms timer from the switch until the next one 300 ms
// later. With PAGE_GAPS set, each switch's page, gap and the main thread's processor
// time within that gap go to standard error.
//
// --sync-writes writes every preference change on the main thread the moment it is
// made, as the domain did before its writes moved to the pool: the same write
// (file, rename, sync) at the same point, for a side-by-side figure.
#include "AppDelegate.h"
#include "AppState.h"
#include "MainThreadGap.h"
#include "MainWindow.h"
#include "OnboardingView.h"
#include "Page.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Subsystems.h"
#include "SystemLook.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

int main(int argc, char** argv)
{
    const bool syncWrites = argc >= 2 && std::strcmp(argv[1], "--sync-writes") == 0;
    std::vector<Page> named;
    for (int i = syncWrites ? 2 : 1; i < argc; ++i) {
        const std::optional<Page> page = Pages::fromRawValue(QString::fromUtf8(argv[i]));
        if (!page) {
            std::fprintf(stderr, "no such page: %s\n", argv[i]);
            return 2;
        }
        named.push_back(*page);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Pools::nameGlobalPool();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The application's style and appearance, as the program sets them up.
    SystemLook::follow();
    AppDelegate::initialise();
    registerSubsystems(AppState::shared());
    PreferenceDomain& defaults = Defaults::standard();
    if (syncWrites)
        QObject::connect(&defaults, &PreferenceDomain::changed, &app, [&defaults] { defaults.flush(); });

    std::vector<Page> order;
    if (named.empty()) {
        for (int round = 0; round < 2; ++round)
            for (Page page : Pages::all())
                order.push_back(page);
    } else {
        for (int round = 0; round < 20; ++round)
            order.insert(order.end(), named.begin(), named.end());
    }
    // The welcome sheet of a first start is dismissed, as by a person who clicks
    // along the sidebar: while it is up the sidebar takes no clicks, and its
    // shadow, drawn anew under every repaint of the page, is no part of a switch.
    OnboardingView::markDone();
    std::vector<double> gaps;
    {
        MainWindow window(AppState::shared());
        window.resize(1280, 800);
        window.show();
        std::unique_ptr<MainThreadGap> gap;
        size_t next = 0;
        QTimer step;
        step.setInterval(300);
        QObject::connect(&step, &QTimer::timeout, &app, [&] {
            if (gap) {
                gaps.push_back(gap->longestMs());
                if (qEnvironmentVariableIsSet("PAGE_GAPS"))
                    std::fprintf(stderr, "%s %.1f %.1f\n", qPrintable(Pages::rawValue(order[next - 1])), gap->longestMs(),
                                 gap->longestBusyMs());
            }
            if (next == order.size()) {
                step.stop();
                app.quit();
                return;
            }
            gap = std::make_unique<MainThreadGap>();
            gap->start();
            AppState::shared().setPage(order[next++]);
        });
        // The window settles first: its first page's work is not a switch.
        QTimer::singleShot(1000, &app, [&step] { step.start(); });
        app.exec();
    }
    Pools::drain();
    PreferenceDomain::flushAll();
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%.1f %.1f %zu\n", sorted.empty() ? 0 : sorted.back(), median, gaps.size());
    return 0;
}
