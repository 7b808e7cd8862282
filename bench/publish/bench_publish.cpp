// Publishes a scan result of N items to a review list and prints the longest time
// the main thread went without returning to its event loop, from the moment the
// scanner returns until a second after the result arrived, with only the list model
// and with the review page on screen.
// Usage: bench_publish [ITEMS] [SHAPE: copies|flat|sections] [REPEATS]
#include "CleanListModel.h"
#include "CleanListView.h"
#include "ScanModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Copies come in groups of two and three, as duplicates do; a flat list has no
// group titles (large files, screenshots); sections hold thousands each (junk).
QList<CleanItem> makeItems(int count, const QString& shape)
{
    QList<CleanItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CleanItem item;
        item.url =
            QStringLiteral("/home/user/Documents/project%1/folder%2/file%3.dat").arg(i / 5000).arg(i / 100).arg(i);
        item.title = item.url.section(u'/', -1);
        item.size = 4096 + i % 1000;
        if (shape == QLatin1String("copies")) {
            const int group = i * 2 / 5; // 2, 3, 2, 3, …
            item.group = QStringLiteral("copy%1.dat").arg(group);
            item.preselected = i % 5 != 0 && i % 5 != 2;
        } else if (shape == QLatin1String("sections")) {
            item.group = QStringLiteral("Section %1").arg(i / 20000);
            item.preselected = true;
        } else {
            item.preselected = i % 2 == 0;
        }
        items.append(std::move(item));
    }
    return items;
}

struct Figures {
    QString interactions; // with the page shown: what each interaction took, to the next turn of the loop
    double longestGapMs = 0;
    double publishMs = 0; // from the scanner's return until the model holds the result
};

// Times what a person does with the list once it is shown, each to the end of the
// loop turn that repaints it. Selecting all is O(items) by nature.
QString interact(ScanModel& model, CleanListView& view)
{
    auto* list = view.findChild<QAbstractItemView*>(QStringLiteral("list"));
    auto* rows = qobject_cast<CleanListModel*>(list->model());
    const auto ms = [](const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    const int middle = int(model.items().size() / 2);
    const QModelIndex item = rows->indexOfItem(middle);
    QString line;
    const bool ticked = model.selected().contains(model.items()[middle].url);
    const Qt::CheckState flipped = ticked ? Qt::Unchecked : Qt::Checked;
    line += QStringLiteral("tick %1 ms").arg(ms([&] { rows->setData(item, flipped, Qt::CheckStateRole); }), 0, 'f', 1);
    // A flat list shows no group and so no group button.
    if (!rows->flat())
        line += QStringLiteral(", group %1").arg(ms([&] { model.toggleGroup(model.groupOf(middle)); }), 0, 'f', 1);
    line += QStringLiteral(", scroll to it %1").arg(ms([&] { list->scrollTo(item); }), 0, 'f', 1);
    line += QStringLiteral(", resize %1").arg(ms([&] { view.resize(900, 650); }), 0, 'f', 1);
    line += QStringLiteral(", none %1").arg(ms([&] { model.setSelected({}); }), 0, 'f', 1);
    // Select all and restoring a selection of 60 % of the items finish on a worker
    // on a long list: the longest turn of the main thread's loop until the totals
    // are in, and when that was.
    const auto untilCounted = [&](const std::function<void()>& step) {
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer turn;
        turn.start();
        step();
        QCoreApplication::processEvents();
        double longest = turn.nsecsElapsed() / 1e6;
        while (model.countingSelection()) {
            QThread::msleep(1);
            turn.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        return QStringLiteral("%1 (done after %2 ms)")
            .arg(longest, 0, 'f', 1)
            .arg(whole.nsecsElapsed() / 1e6, 0, 'f', 0);
    };
    line += QStringLiteral(", all %1").arg(untilCounted([&] { model.selectAll(); }));
    QSet<QString> saved;
    saved.reserve(model.items().size() * 6 / 10);
    for (qsizetype i = 0; i < model.items().size() * 6 / 10; ++i)
        saved.insert(model.items()[i].url);
    model.setSelected({});
    QCoreApplication::processEvents();
    line +=
        QStringLiteral(", restore %1 paths %2").arg(saved.size()).arg(untilCounted([&] { model.setSelected(saved); }));
    return line;
}

Figures publishOnce(const QList<CleanItem>& items, bool shown)
{
    ScanModel model(true);
    CleanListView::Options options;
    options.title = QStringLiteral("重复文件");
    options.actionTitle = QStringLiteral("移到废纸篓");
    std::unique_ptr<CleanListView> view;
    std::unique_ptr<CleanListModel> listOnly;
    if (!shown)
        listOnly = std::make_unique<CleanListModel>(model);
    if (shown) {
        view = std::make_unique<CleanListView>(model, options);
        view->resize(1000, 700);
        view->show();
        // The page's first painting (fonts, symbols) is not part of publishing.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The scanner hands over a copy that shares the prepared list's storage, so
    // building the items is not part of what is measured.
    std::atomic<qint64> returned{0};
    QElapsedTimer clock;
    clock.start();
    model.setScanner([&](const ScanModel::Reporter&) {
        QList<CleanItem> result = items;
        result.detach();
        returned = clock.nsecsElapsed();
        return result;
    });

    Figures f;
    qint64 last = -1;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && returned.load() > 0 && now > returned.load())
            f.longestGapMs = std::max(f.longestGapMs, (now - std::max(last, returned.load())) / 1e6);
        last = now;
    });
    tick.start();
    model.scan();
    while (!model.scanned())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.publishMs = (clock.nsecsElapsed() - returned.load()) / 1e6;
    // The view lays out and paints what it deferred in the turns that follow.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    tick.stop();
    if (view)
        f.interactions = interact(model, *view);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString shape = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("copies");
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    const QList<CleanItem> items = makeItems(count, shape);
    for (bool shown : {false, true}) {
        std::vector<double> gaps;
        std::vector<double> totals;
        QStringList interactions;
        for (int r = 0; r < repeats; ++r) {
            const Figures f = publishOnce(items, shown);
            gaps.push_back(f.longestGapMs);
            totals.push_back(f.publishMs);
            if (!f.interactions.isEmpty())
                interactions << f.interactions;
        }
        std::sort(gaps.begin(), gaps.end());
        std::sort(totals.begin(), totals.end());
        std::printf(
            "%8d items, %-8s %-12s longest main-thread gap %8.1f–%8.1f ms  (result in the model after %8.1f–%8.1f ms)\n",
            count, qPrintable(shape), shown ? "page shown" : "list model", gaps.front(), gaps.back(), totals.front(),
            totals.back());
        for (const QString& line : std::as_const(interactions))
            std::printf("%8s then: %s\n", "", qPrintable(line));
        std::fflush(stdout);
    }
    return 0;
}
