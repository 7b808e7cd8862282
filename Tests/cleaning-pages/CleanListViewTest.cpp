#include "CleanListView.h"
#include "CleanListDelegate.h"
#include "CleanListModel.h"
#include "CleanTree.h"
#include "FS.h"
#include "Fixture.h"
#include "PageTestSupport.h"
#include "ScanModel.h"
#include "SettingsPanes.h"
#include "Thumb.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <semaphore>

using PageTestSupport::child;
using PageTestSupport::item;

namespace {

CleanListView::Options options()
{
    CleanListView::Options o;
    o.title = "垃圾与缓存";
    o.subtitle = "说明";
    o.actionTitle = "移到废纸篓";
    return o;
}

QString text(const QWidget* view, const char* name)
{
    const QLabel* label = child<QLabel>(view, name);
    return label ? label->text() : QString("<missing %1>").arg(name);
}

QPushButton* button(const QWidget* view, const char* name)
{
    return child<QPushButton>(view, name);
}

bool shown(const QWidget* view, const char* name)
{
    const QWidget* w = child<QWidget>(view, name);
    return w && w->isVisibleTo(const_cast<QWidget*>(view));
}

void scanWith(ScanModel& model, QList<CleanItem> items)
{
    model.setScanner([items](const ScanModel::Reporter&) { return items; });
    model.scan();
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
}

QStringList topLevelTitles(QAbstractItemView* list)
{
    QStringList titles;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        titles << list->model()->index(r, 0).data().toString();
    return titles;
}

QMessageBox* dialog(const QWidget* view, const char* name)
{
    QMessageBox* box = nullptr;
    waitFor([&] { return (box = child<QMessageBox>(view, name)) && box->isVisible(); });
    return box;
}

} // namespace

TEST(CleanListView, FollowsTheScanFromPlaceholderThroughProgressToGroupedResults)
{
    Fixture fx;
    ScanModel model(false);
    // A clock that never moves: only the first progress text may pass the throttle.
    model.setClock([] { return std::chrono::steady_clock::time_point(std::chrono::seconds(100)); });
    CleanListView view(model, options());

    EXPECT_EQ(button(&view, "scanButton")->text(), "开始扫描");
    EXPECT_EQ(text(&view, "placeholder"), "点击“开始扫描”");
    EXPECT_FALSE(button(&view, "actionButton")->isEnabled());
    EXPECT_FALSE(shown(&view, "totals"));
    EXPECT_EQ(text(&view, "selectedLabel"), "已选 0 项 · 零 KB");

    std::binary_semaphore release(0);
    std::binary_semaphore reported(0);
    model.setScanner([&](const ScanModel::Reporter& report) {
        report("正在查看 ~/Library/Caches");
        for (int i = 0; i < 100; ++i)
            report(QString("later %1").arg(i));
        reported.release();
        release.acquire();
        QList<CleanItem> items{item("/h/b1", 1000, "B"), item("/h/a1", 2000, "A"), item("/h/b2", 3000, "B", false)};
        items[1].blocked = QString("正在运行");
        return items;
    });
    button(&view, "scanButton")->click();
    reported.acquire();
    ASSERT_TRUE(waitFor([&] { return text(&view, "progress") == "正在查看 ~/Library/Caches"; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(&view, "progress"), "正在查看 ~/Library/Caches");
    EXPECT_FALSE(button(&view, "scanButton")->isEnabled());
    EXPECT_EQ(child<QStackedWidget>(&view, "content")->currentIndex(), 0);
    release.release();
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));

    EXPECT_EQ(button(&view, "scanButton")->text(), "重新扫描");
    EXPECT_TRUE(button(&view, "scanButton")->isEnabled());
    auto* list = child<QAbstractItemView>(&view, "list");
    EXPECT_EQ(child<QStackedWidget>(&view, "content")->currentWidget(), list);
    // Each group's header row stands above its members.
    EXPECT_EQ(topLevelTitles(list), (QStringList{"B", "b1", "b2", "A", "a1"}));
    EXPECT_EQ(text(&view, "totals"), "共 3 项 · 6 KB");
    EXPECT_EQ(button(&view, "selectAllButton")->text(), "全选");
    // Preselected and unblocked: only b1.
    EXPECT_EQ(text(&view, "selectedLabel"), "已选 1 项 · 1 KB");
    EXPECT_TRUE(button(&view, "actionButton")->isEnabled());

    button(&view, "selectAllButton")->click();
    EXPECT_EQ(model.selected(), (QSet<QString>{"/h/b1", "/h/b2"}));
    button(&view, "selectNoneButton")->click();
    EXPECT_TRUE(model.selected().isEmpty());
    EXPECT_FALSE(button(&view, "actionButton")->isEnabled());

    scanWith(model, {});
    EXPECT_EQ(text(&view, "placeholder"), "没有发现需要清理的项目");
    EXPECT_FALSE(shown(&view, "totals"));
    EXPECT_FALSE(shown(&view, "selectAllButton"));
    EXPECT_FALSE(button(&view, "actionButton")->isEnabled());
}

TEST(CleanListView, UntitledItemsFormAFlatList)
{
    Fixture fx;
    ScanModel model(false);
    CleanListView view(model, options());
    scanWith(model, {item("/h/x", 1), item("/h/y", 2)});
    auto* list = child<QAbstractItemView>(&view, "list");
    EXPECT_EQ(topLevelTitles(list), (QStringList{"x", "y"}));
}

TEST(CleanListView, GroupButtonsAndSmartSelectionFollowGroupProtection)
{
    Fixture fx;
    for (bool protect : {false, true}) {
        ScanModel model(protect);
        CleanListView view(model, options());
        view.resize(900, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, patienceMs));
        scanWith(model, {item("/h/g1", 10, "G", false), item("/h/g2", 10, "G", true), item("/h/k", 10, "K", false)});
        EXPECT_EQ(button(&view, "selectAllButton")->text(), protect ? "智能选择" : "全选");

        auto* list = child<QAbstractItemView>(&view, "list");
        auto* delegate = qobject_cast<CleanListDelegate*>(list->itemDelegate());
        const QModelIndex group = list->model()->index(0, 0);
        const QRect rect = list->visualRect(group);
        const QRect buttonRect =
            delegate->groupButtonRect(group, QRect(0, rect.top(), list->viewport()->width(), rect.height()));
        EXPECT_EQ(buttonRect.isNull(), protect);
        if (!protect) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonRect.center());
            EXPECT_EQ(model.selected(), (QSet<QString>{"/h/g1", "/h/g2"}));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonRect.center());
            EXPECT_TRUE(model.selected().isEmpty());
        }
        button(&view, "selectAllButton")->click();
        EXPECT_EQ(model.selected(), protect ? QSet<QString>{"/h/g2"} : (QSet<QString>{"/h/g1", "/h/g2", "/h/k"}));
    }
}

TEST(CleanListView, ConfirmationWarnsThenMovesToTheTrashAndShowsTheSummary)
{
    Fixture fx;
    ScanModel model(true);
    CleanListView view(model, options());
    view.show();
    const QString a = Fixture::writeSized(fx.inHome("Pictures/a.jpg"), 3000);
    const QString b = Fixture::writeSized(fx.inHome("Pictures/b.jpg"), 3000);
    scanWith(model, {item(a, 4096, "a.jpg", false), item(b, 4096, "a.jpg", true)});
    model.setSelected({a, b});
    EXPECT_TRUE(view.confirmMessage().contains("⚠️ 有 1 组重复文件的所有副本都被选中"));

    // Cancel changes nothing.
    button(&view, "actionButton")->click();
    QMessageBox* box = dialog(&view, "confirmDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "移到废纸篓？");
    // The detail is laid out at a reading width, not in the column of the short title.
    EXPECT_GE(box->findChild<QLabel*>("qt_msgbox_informativelabel")->width(), 380);
    child<QPushButton>(box, "cancelButton")->click();
    ASSERT_TRUE(waitFor([&] { return !child<QMessageBox>(&view, "confirmDialog"); }));
    EXPECT_EQ(model.items().size(), 2);

    model.setSelected({b});
    button(&view, "actionButton")->click();
    box = dialog(&view, "confirmDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->informativeText().contains("⚠️"));
    child<QPushButton>(box, "confirmButton")->click();
    ASSERT_TRUE(waitFor([&] { return model.message().has_value() && !model.working(); }));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(text(&view, "messageText"), "已将 1 项（4 KB）移到废纸篓，清空废纸篓后才会释放空间");
    EXPECT_TRUE(shown(&view, "message"));

    // In a narrow window the summary wraps and the footer grows to show all of it.
    view.resize(560, 500);
    QLabel* summary = child<QLabel>(&view, "messageText");
    view.layout()->activate();
    EXPECT_TRUE(summary->wordWrap());
    EXPECT_GE(summary->width(), 160);
    const QRect needed = summary->fontMetrics().boundingRect(QRect(0, 0, summary->contentsRect().width(), 10000),
                                                             Qt::TextWordWrap, summary->text());
    EXPECT_GT(needed.height(), summary->fontMetrics().height()) << "the test needs a summary longer than a line";
    EXPECT_GE(summary->contentsRect().height(), needed.height());
}

namespace {

// The data containers exist and, as far as the view can tell, are closed to it
// until `open` is set (the tests may run as root, which reads everything).
struct ClosedContainers {
    bool open = false;
    explicit ClosedContainers(const Fixture& fx)
    {
        const QString containers = Fixture::mkdir(fx.inHome("Library/Containers"));
        FS::setListableTest([this, containers](const QString& path) { return open || path != containers; });
    }
    ~ClosedContainers() { FS::setListableTest({}); }
};

} // namespace

TEST(CleanListView, FailureAlertListsEightAndOffersThePermissionWithoutFullDiskAccess)
{
    Fixture fx;
    ClosedContainers closed(fx);
    for (bool fda : {false, true}) {
        closed.open = fda;
        ScanModel model(false);
        CleanListView view(model, options());
        view.show();
        EXPECT_EQ(view.hasFullDiskAccess(), fda);
        EXPECT_EQ(shown(&view, "fdaBanner"), !fda);

        QList<CleanItem> missing;
        for (int i = 0; i < 10; ++i)
            missing << item(fx.inHome(QString("gone%1").arg(i)), 1);
        scanWith(model, missing);
        model.trashSelected();
        QMessageBox* box = dialog(&view, "failureAlert");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(model.failures().size(), 10);
        EXPECT_EQ(box->windowTitle(), "部分项目未能移除");
        EXPECT_EQ(view.failureText().count('\n'), 10);
        EXPECT_TRUE(view.failureText().contains("…等共 10 项"));
        EXPECT_TRUE(
            view.failureText().contains(fda ? "App Store 安装的应用可能需要在文件管理器中手动删除" : "点“去开启权限”"));
        EXPECT_EQ(child<QPushButton>(box, "grantButton") != nullptr, !fda);
        SettingsPanes::clear();
        child<QPushButton>(box, fda ? "okButton" : "grantButton")->click();
        EXPECT_TRUE(waitFor([&] { return !child<QMessageBox>(&view, "failureAlert"); }));
        EXPECT_TRUE(model.failures().isEmpty());
        EXPECT_EQ(SettingsPanes::opened().size(), fda ? 0 : 1);
    }
}

TEST(CleanListView, NoBannerWhereNothingIsClosedToUs)
{
    Fixture fx;
    ScanModel model(false);
    CleanListView view(model, options());
    view.show();
    EXPECT_TRUE(view.hasFullDiskAccess());
    EXPECT_FALSE(shown(&view, "fdaBanner"));
}

TEST(CleanListView, BannerGoesAwayWhenAccessIsGrantedAndTheAppComesBack)
{
    Fixture fx;
    ClosedContainers closed(fx);
    ScanModel model(false);
    CleanListView view(model, options());
    view.show();
    EXPECT_TRUE(shown(&view, "fdaBanner"));
    closed.open = true;
    view.refreshFullDiskAccess();
    EXPECT_FALSE(shown(&view, "fdaBanner"));
}

TEST(CleanListView, FiftyThousandItemsScrollAndSelectWithoutAWidgetPerRow)
{
    Fixture fx;
    ScanModel model(false);
    CleanListView view(model, options());
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, patienceMs));
    const int widgetsBefore = int(view.findChildren<QWidget*>().size());
    QList<CleanItem> items;
    items.reserve(50000);
    for (int i = 0; i < 50000; ++i)
        items << item(QString("/h/cache/file%1").arg(i), 100, QString("组%1").arg(i / 1000), false);
    scanWith(model, items);
    auto* list = child<QAbstractItemView>(&view, "list");
    list->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_LT(view.findChildren<QWidget*>().size(), widgetsBefore + 20);

    // Click the checkbox of the last row.
    auto* listModel = qobject_cast<CleanListModel*>(list->model());
    const QModelIndex last = listModel->indexOfItem(49999);
    const QRect rect = list->visualRect(last);
    ASSERT_TRUE(list->viewport()->rect().intersects(rect));
    auto* delegate = qobject_cast<CleanListDelegate*>(list->itemDelegate());
    const ItemRow::Geometry g =
        delegate->itemGeometry(last, QRect(0, rect.top(), list->viewport()->width(), rect.height()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.checkbox.center());
    EXPECT_EQ(model.selected(), QSet<QString>{"/h/cache/file49999"});
    EXPECT_EQ(text(&view, "selectedLabel"), "已选 1 项 · 100 字节");
}

namespace {

struct ShownList {
    ScanModel model;
    CleanListView view{model, options()};
    QAbstractItemView* list = nullptr;
    CleanListDelegate* delegate = nullptr;

    explicit ShownList(int width, bool protectGroups = false)
        : model(protectGroups)
    {
        view.resize(width, 600);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, patienceMs));
        list = child<QAbstractItemView>(&view, "list");
        delegate = qobject_cast<CleanListDelegate*>(list->itemDelegate());
    }

    // A row's rectangle across the whole width, as the delegate lays it out.
    QRect rowRect(const QModelIndex& index) const
    {
        const QRect r = list->visualRect(index);
        return QRect(0, r.top(), list->viewport()->width(), r.height());
    }
};

} // namespace

TEST(CleanListView, RelatedPathsOpenBelowTheirItemAndPushTheRowsAfterItDown)
{
    Fixture fx;
    ShownList shown(900);
    CleanItem app = item("/h/App.app", 100);
    app.related = QStringList{"/h/Library/Caches/app", "/h/Library/Preferences/app.plist"};
    scanWith(shown.model, {app, item("/h/next", 1)});
    QAbstractItemView* list = shown.list;
    const QModelIndex first = list->model()->index(0, 0);
    const QModelIndex next = list->model()->index(1, 0);
    const int nextTop = list->visualRect(next).top();
    EXPECT_EQ(list->visualRect(next).top(), list->visualRect(first).bottom() + 1);
    EXPECT_FALSE(list->visualRect(list->model()->index(0, 0, first)).isValid());

    const QRect button = shown.delegate->itemGeometry(first, shown.rowRect(first)).expand;
    ASSERT_FALSE(button.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    const QModelIndex cache = list->model()->index(0, 0, first);
    const QModelIndex prefs = list->model()->index(1, 0, first);
    const QRect cacheRect = list->visualRect(cache);
    ASSERT_TRUE(cacheRect.isValid());
    EXPECT_EQ(cacheRect.top(), list->visualRect(first).bottom() + 1);
    EXPECT_EQ(list->visualRect(prefs).top(), cacheRect.bottom() + 1);
    EXPECT_EQ(list->visualRect(next).top(), list->visualRect(prefs).bottom() + 1);
    EXPECT_GT(list->visualRect(next).top(), nextTop);
    EXPECT_EQ(list->indexAt(cacheRect.center()), cache);
    EXPECT_EQ(list->indexAt(list->visualRect(next).center()), next);

    // The button reads "收起残留" now; pressing it folds the paths away again.
    const QRect fold = shown.delegate->itemGeometry(first, shown.rowRect(first)).expand;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fold.center());
    EXPECT_FALSE(list->visualRect(cache).isValid());
    EXPECT_EQ(list->visualRect(next).top(), nextTop);
}

TEST(CleanListView, RowsWithNotesTakeTheHeightTheirNotesNeedAtEveryWidth)
{
    Fixture fx;
    ShownList shown(1000);
    CleanItem noted = item("/h/noted", 1);
    noted.impact = QString("删除后，应用下次启动时会重新下载这些数据，第一次打开可能会慢一些；") + QString(40, u'长');
    CleanItem dated = item("/h/dated", 1);
    dated.date = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    scanWith(shown.model, {item("/h/plain", 1), noted, dated, item("/h/plain2", 1)});
    for (int width : {1000, 520}) {
        shown.view.resize(width, 600);
        QCoreApplication::processEvents();
        QStyleOptionViewItem option;
        for (int row = 0; row < 4; ++row) {
            const QModelIndex index = shown.list->model()->index(row, 0);
            EXPECT_EQ(shown.list->visualRect(index).height(), shown.delegate->sizeHint(option, index).height())
                << "row " << row << " at " << width;
        }
    }
    const auto height = [&](int row) { return shown.list->visualRect(shown.list->model()->index(row, 0)).height(); };
    EXPECT_GT(height(1), height(0));
    EXPECT_EQ(height(3), height(0));
}

namespace {

// The list's own delegate, counting the rows it is asked to measure and to paint.
class CountingDelegate : public CleanListDelegate {
public:
    using CleanListDelegate::CleanListDelegate;
    mutable int measured = 0;
    mutable int painted = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return CleanListDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        CleanListDelegate::paint(painter, option, index);
    }
};

} // namespace

// Many items reach the list whole, and the main thread's share of the work does
// not grow with them: the result is prepared on a worker, and the list measures and
// paints only what is on screen (a list that measured or laid out each row held the
// main thread for over ten seconds at a million). How long a step takes, at a
// million, is bench/publish's to measure.
TEST(CleanListView, PublishingManyItemsMeasuresAndPaintsOnlyWhatIsOnScreen)
{
    Fixture fx;
    ShownList shown(1000, true);
    ScanModel& model = shown.model;
    auto* counting =
        new CountingDelegate(*qobject_cast<CleanListModel*>(shown.list->model()), *qobject_cast<CleanTree*>(shown.list),
                             *shown.view.findChild<Thumb*>(), shown.delegate->options(), shown.list);
    shown.list->setItemDelegate(counting);

    // Copies in groups of two and three, as the duplicate scan finds them, made on
    // the scanner's thread.
    constexpr int count = 200'000;
    model.setScanner([](const ScanModel::Reporter&) {
        QList<CleanItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int group = i * 2 / 5;
            items << item(QString("/h/d%1/f%2").arg(i / 1000).arg(i), 10, QString("f%1").arg(group), i % 5 != 0);
        }
        return items;
    });
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));
    // The list lays out and paints in the turns after the result arrives.
    settle();
    QAbstractItemView* list = shown.list;
    list->viewport()->repaint();
    EXPECT_EQ(text(&shown.view, "totals"), "共 200000 项 · 2 MB");
    EXPECT_EQ(list->model()->rowCount(), count + count * 2 / 5);
    list->scrollToBottom();
    list->viewport()->repaint();
    const QModelIndex lastItem = qobject_cast<CleanListModel*>(list->model())->indexOfItem(count - 1);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(lastItem)));
    // Two screens of rows at the most, each measured and painted a few times.
    EXPECT_LT(counting->measured, 1000);
    EXPECT_GT(counting->painted, 0);
    EXPECT_LT(counting->painted, 1000);
}

TEST(CleanListView, ArrowKeysWalkTheRowsAndTheSpaceBarTicksTheCurrentItem)
{
    Fixture fx;
    ShownList shown(900);
    scanWith(shown.model, {item("/h/a1", 1, "A", false), item("/h/b1", 2, "B", false), item("/h/b2", 3, "B", false)});
    QAbstractItemView* list = shown.list;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0)); // the header of A
    const struct {
        Qt::Key key;
        QString current;
    } steps[] = {
        {Qt::Key_Down, "a1"}, {Qt::Key_Down, "B"}, {Qt::Key_Down, "b1"}, {Qt::Key_End, "b2"},
        {Qt::Key_Up, "b1"},   {Qt::Key_Home, "A"}, {Qt::Key_Up, "A"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentIndex().data().toString(), step.current) << QTest::toString(step.key);
    }
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(shown.model.selected(), QSet<QString>{"/h/b2"});
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(shown.model.selected().isEmpty());
    // A header has no checkbox.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(shown.model.selected().isEmpty());
}
