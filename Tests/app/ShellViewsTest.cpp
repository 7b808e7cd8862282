#include "AboutBox.h"
#include "AppDelegate.h"
#include "AppIcon.h"
#include "AppState.h"
#include "BundleInfo.h"
#include "ClampedLabel.h"
#include "ContentView.h"
#include "Feedback.h"
#include "Fixture.h"
#include "HomeSource.h"
#include "HomeStat.h"
#include "HomeView.h"
#include "LiveText.h"
#include "MenuBarItem.h"
#include "OnboardingView.h"
#include "PageGroup.h"
#include "PageRegistry.h"
#include "PageRouter.h"
#include "PlaceholderPage.h"
#include "PreferenceDomain.h"
#include "Registered.h"
#include "RoundedBox.h"
#include "Settings.h"
#include "Sheet.h"
#include "SidebarButton.h"
#include "SidebarState.h"
#include "SidebarView.h"
#include "ToolTile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWidgetAction>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

AppState* makeState()
{
    return new AppState([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(1234); });
}

class FakeSource : public HomeSource {
public:
    HomeFigures f;
    int starts = 0;
    HomeFigures figures() const override { return f; }
    void start() override { ++starts; }
    void set(const HomeFigures& figures)
    {
        f = figures;
        emit changed();
    }
};

// Counts the paints and layout requests that reach a widget and its children.
class EventCounter : public QObject {
public:
    explicit EventCounter(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QHash<const QObject*, int> paints;
    int layoutRequests = 0;
    void reset()
    {
        paints.clear();
        layoutRequests = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        else if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        return false;
    }
};

} // namespace

TEST(PageRouter, ShowsTheRightViewForEveryPage)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    Registered subsystems{&registerFeedback, &registerSettings};
    PageRegistry::add(Page::junk, [] {
        auto* w = new QLabel(QStringLiteral("junk view"));
        w->setObjectName(QStringLiteral("registered"));
        return w;
    });
    PageRouter router(*state);
    EXPECT_NE(qobject_cast<HomeView*>(router.currentView()), nullptr);
    for (Page page : Pages::all()) {
        state->setPage(page);
        QWidget* view = router.currentView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(router.shownPage(), page);
        if (page == Page::home) {
            EXPECT_NE(qobject_cast<HomeView*>(view), nullptr);
        } else if (page == Page::junk) {
            EXPECT_EQ(view->objectName(), "registered");
        } else if (auto* placeholder = qobject_cast<PlaceholderPage*>(view)) {
            EXPECT_EQ(placeholder->page(), page);
            bool titled = false;
            for (QLabel* l : placeholder->findChildren<QLabel*>())
                titled = titled || l->text() == Pages::title(page);
            EXPECT_TRUE(titled) << Pages::rawValue(page).toStdString();
        } else {
            // Settings and feedback have views of their own in their subsystems.
            EXPECT_TRUE(page == Page::settings || page == Page::feedback) << Pages::rawValue(page).toStdString();
        }
    }
    // Choosing the page already shown rebuilds nothing.
    QWidget* before = router.currentView();
    state->setPage(Page::settings);
    EXPECT_EQ(router.currentView(), before);
    PageRegistry::remove(Page::junk);
}

// Starting, finishing the welcome and visiting pages write the settings, and the
// home gets no ~/Library for them.
TEST(SidebarView, StartAndPageVisitsMakeNoLibraryFolder)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    Registered subsystems{&registerFeedback, &registerSettings};
    AppDelegate::initialise();
    SidebarView sidebar(*state);
    PageRouter router(*state);
    OnboardingView::markDone();
    for (Page page : {Page::archive, Page::settings, Page::home})
        state->setPage(page);
    Defaults::standard().flush();
    EXPECT_TRUE(Defaults::standard().string(SidebarState::recentKey).has_value());
    EXPECT_TRUE(QFile::exists(Defaults::standard().filePath()));
    EXPECT_FALSE(QFile::exists(fx.inHome("Library")));
}

TEST(SidebarView, SearchFiltersAndChoosingAResultClearsIt)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    SidebarView sidebar(*state);
    const QList<Page> normal = sidebar.visiblePages();
    EXPECT_EQ(normal.size(), 26);
    EXPECT_EQ(normal.front(), Page::home);
    EXPECT_EQ(normal.mid(24), (QList<Page>{Page::feedback, Page::settings}));

    sidebar.setQuery(QStringLiteral("清理"));
    EXPECT_EQ(sidebar.visiblePages(), (QList<Page>{Page::junk, Page::shots, Page::dev}));
    sidebar.setQuery(QStringLiteral("   "));
    const QList<Page> all(Pages::all().begin(), Pages::all().end());
    EXPECT_EQ(sidebar.visiblePages(), all);

    sidebar.setQuery(QStringLiteral("没有这个"));
    EXPECT_TRUE(sidebar.visiblePages().isEmpty());
    EXPECT_NE(sidebar.findChild<QLabel*>(QStringLiteral("noResults")), nullptr);

    sidebar.setQuery(QStringLiteral("zip"));
    SidebarButton* result = sidebar.button(Page::archive);
    ASSERT_NE(result, nullptr);
    QTest::mouseClick(result, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->page(), Page::archive);
    EXPECT_TRUE(sidebar.query().isEmpty());
    EXPECT_EQ(sidebar.visiblePages().size(), 26);
    EXPECT_TRUE(sidebar.button(Page::archive)->selected());
    EXPECT_EQ(Defaults::standard().string(SidebarState::recentKey), QStringLiteral("解压缩"));
}

// A column shorter than its rows shows a scroll bar, and the chosen row, wherever
// it was chosen, scrolls fully into view.
TEST(SidebarView, ChosenRowScrollsIntoView)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    SidebarView sidebar(*state);
    sidebar.resize(190, 300);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar, patienceMs));
    auto* scroll = sidebar.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    const auto fullyShown = [&](Page page) {
        SidebarButton* row = sidebar.button(page);
        if (!row)
            return false;
        const QRect where(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        return scroll->viewport()->rect().contains(where);
    };
    EXPECT_FALSE(fullyShown(Page::settings));
    for (Page page : {Page::settings, Page::home, Page::battery}) {
        state->setPage(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fullyShown(page); }, patienceMs)) << Pages::rawValue(page).toStdString();
    }
    // Chosen in the column itself while half hidden below the fold.
    state->setPage(Page::home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fullyShown(Page::home); }, patienceMs));
    SidebarButton* low = nullptr;
    for (Page page : sidebar.visiblePages()) {
        SidebarButton* row = sidebar.button(page);
        const int top = row->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        if (top < scroll->viewport()->height() && top + row->height() > scroll->viewport()->height())
            low = row;
    }
    ASSERT_TRUE(low);
    const Page chosen = low->page();
    QTest::mouseClick(low, Qt::LeftButton, {}, QPoint(20, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->page() == chosen && fullyShown(chosen); }, patienceMs));
}

// A page chosen among search results brings the whole list back, whose scroll bar
// shows a moment later and narrows the rows; a title that fitted on one line now
// wraps, the rows below move down, and the chosen last row still ends up wholly
// in view.
TEST(SidebarView, ChosenResultStaysInViewOnceTheBarNarrowsTheRows)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    SidebarView sidebar(*state);
    int widest = 0;
    for (Page page : sidebar.visiblePages())
        widest = std::max(widest, sidebar.button(page)->sizeHint().width());
    // Every title fits on one line without the bar, the widest no longer beside it.
    sidebar.resize(widest + 2, 300);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar, patienceMs));
    auto* scroll = sidebar.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    sidebar.setQuery(QStringLiteral("设置"));
    settle();
    ASSERT_FALSE(scroll->verticalScrollBar()->isVisible());
    ASSERT_TRUE(sidebar.button(Page::settings));
    QTest::mouseClick(sidebar.button(Page::settings), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->page() == Page::settings && sidebar.query().isEmpty(); }, patienceMs));
    settle();
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    SidebarButton* row = sidebar.button(Page::settings);
    const QRect where(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(where)) << where.bottom() << " " << scroll->viewport()->height();
    // The narrowed rows did wrap: the case is the one described.
    const int oneLine = row->heightForWidth(1000);
    const QList<Page> pages = sidebar.visiblePages();
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](Page p) { return sidebar.button(p)->height() > oneLine; }));
}

// English titles and descriptions are longer than the Chinese ones: sidebar rows
// and home tiles wrap them and grow instead of cutting them.
TEST(SidebarButton, EnglishTextsWrapInRowsAndTilesAndAreNeverCut)
{
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/core_en.qm"));
    const auto inEnglish = [&](const QString& chinese) {
        return english.translate("QueldaToolkit", chinese.toUtf8().constData());
    };
    // Every character shows, wherever the lines break (a break may fall after a hyphen).
    const auto whole = [](const QStringList& lines, QString text) {
        return lines.join(QString()).remove(u' ') == text.remove(u' ');
    };
    const int rowWidth = 170; // the sidebar column less its margins and scroll bar
    for (Page page : Pages::all()) {
        const QString title = inEnglish(Pages::rawValue(page));
        const QString blurb = inEnglish(Pages::blurb(page));
        SCOPED_TRACE(title.toStdString());
        ASSERT_FALSE(title.isEmpty());

        SidebarButton row(page, false);
        row.setText(title);
        EXPECT_TRUE(whole(row.lines(rowWidth), title)) << row.lines(rowWidth).join(u'|').toStdString();
        if (row.lines(rowWidth).size() > 1) {
            EXPECT_GT(row.heightForWidth(rowWidth), row.heightForWidth(1000));
        }

        ToolTile tile(page);
        tile.title()->setText(title);
        tile.blurb()->setText(blurb);
        tile.resize(220, tile.heightForWidth(220)); // the narrowest tile of the dashboard
        tile.layout()->activate();
        const QLabel* shownTitle = tile.title();
        EXPECT_TRUE(
            shownTitle->width() >= shownTitle->sizeHint().width()
            || (shownTitle->wordWrap() && shownTitle->height() >= shownTitle->heightForWidth(shownTitle->width())));
        const QStringList blurbLines = tile.blurb()->visibleLines(tile.blurb()->width());
        EXPECT_TRUE(whole(blurbLines, blurb)) << blurbLines.join(u'|').toStdString();
    }
}

TEST(SidebarView, CollapsedGroupShowsOnlyTheCurrentPage)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    SidebarView sidebar(*state);
    state->setPage(Page::battery);
    sidebar.toggleGroup(QStringLiteral("system"));
    EXPECT_EQ(Defaults::standard().string(SidebarState::collapsedKey), QStringLiteral("system"));
    QList<Page> shown = sidebar.visiblePages();
    EXPECT_TRUE(shown.contains(Page::battery));
    EXPECT_FALSE(shown.contains(Page::monitor));

    state->setPage(Page::home);
    shown = sidebar.visiblePages();
    const PageGroup system = PageGroup::all()[3];
    for (Page p : system.pages)
        EXPECT_FALSE(shown.contains(p));

    // A switch outside the collapsed group moves the highlight over the same rows;
    // one into it shows the page there.
    SidebarButton* clipboard = sidebar.button(Page::clipboard);
    state->setPage(Page::clipboard);
    EXPECT_EQ(sidebar.button(Page::clipboard), clipboard);
    EXPECT_TRUE(clipboard->selected());
    EXPECT_FALSE(sidebar.button(Page::home)->selected());
    state->setPage(Page::monitor);
    ASSERT_TRUE(sidebar.button(Page::monitor));
    EXPECT_TRUE(sidebar.button(Page::monitor)->selected());
    EXPECT_FALSE(sidebar.visiblePages().contains(Page::battery));
    shown = sidebar.visiblePages();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](Page p) { return sidebar.button(p)->selected(); }), 1);
    sidebar.toggleGroup(QStringLiteral("system"));
    EXPECT_TRUE(sidebar.visiblePages().contains(Page::monitor));
    EXPECT_EQ(Defaults::standard().string(SidebarState::collapsedKey), QString());
}

// Between the sidebar's search field and the page, Tab stops once, at the current
// page's row; the arrow keys walk the rows, Return chooses a page, and a heading
// folded from the keyboard keeps the focus.
TEST(SidebarView, RowsAreOneTabStopWalkedWithTheArrows)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    Defaults::standard().set(OnboardingView::onboardedKey, true);
    const PageGroup first = PageGroup::all().first();
    const auto page = [] {
        auto* view = new QWidget;
        (new QLineEdit(view))->setObjectName(QStringLiteral("pageField"));
        return view;
    };
    PageRegistry::add(Page::home, page);
    PageRegistry::add(first.pages.first(), page);
    ContentView content(*state);
    content.resize(1000, 700);
    content.show();
    content.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&content, patienceMs));
    SidebarView* sidebar = content.sidebar();
    auto* search = sidebar->findChild<QLineEdit*>();
    ASSERT_TRUE(search);

    // The sidebar's widgets Tab reaches from the search field until the page.
    auto stops = [&] {
        const QLineEdit* pageField = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QLineEdit* field : content.findChildren<QLineEdit*>("pageField"))
                    pageField = field->isVisible() ? field : pageField;
                return pageField != nullptr;
            },
            patienceMs));
        search->setFocus();
        QList<QWidget*> reached;
        for (int presses = 0; presses < 100 && QApplication::focusWidget() != pageField; ++presses) {
            if (sidebar->isAncestorOf(QApplication::focusWidget()))
                reached.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return reached;
    };
    EXPECT_EQ(stops(), (QList<QWidget*>{search, sidebar->button(Page::home)}));

    const QString heading = QStringLiteral("group-") + first.id;
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->button(Page::home));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focused(), heading);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->button(first.pages.first()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->page() == first.pages.first(); }, patienceMs));
    EXPECT_EQ(QApplication::focusWidget(), sidebar->button(first.pages.first()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->button(Page::settings));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->button(Page::home));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), search);
    // Tab now stops at the row last walked to.
    EXPECT_EQ(stops(), (QList<QWidget*>{search, sidebar->button(Page::home)}));

    // Space folds the group; the new heading has the focus.
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Defaults::standard().string(SidebarState::collapsedKey) == first.id; },
                                patienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == heading; }, patienceMs));
    // The rows made anew keep their place after the search field.
    const QList<QWidget*> afterRebuild = stops();
    ASSERT_EQ(afterRebuild.size(), 2);
    EXPECT_EQ(afterRebuild[1]->objectName(), heading);
    content.close();
    PageRegistry::remove(Page::home);
    PageRegistry::remove(first.pages.first());
}

TEST(HomeView, CardsFollowTheThresholds)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    auto* source = new FakeSource;
    HomeView home(*state, source);
    source->setParent(&home);
    ASSERT_EQ(home.stats().size(), 4);
    auto card = [&](int i) { return home.stats()[i]->card(); };

    // Before the first summary the junk card shows "…" and never a bar.
    EXPECT_EQ(card(1).value, QStringLiteral("…"));
    EXPECT_FALSE(home.stats()[1]->hasProgress());

    struct Case {
        double diskUsed;
        int pressure;
        std::optional<HomeFigures::Battery> battery;
        Style::Tint disk, memory;
        QString fourthIcon;
        Style::Tint fourth;
        QString fourthDetail;
        Page fourthTarget;
    };
    const Case cases[] = {
        {0.9, 1, std::nullopt, Style::Tint::blue, Style::Tint::purple, "cpu", Style::Tint::teal, "实时占用",
         Page::monitor},
        {0.9001, 2, HomeFigures::Battery{20, false, 5000, 4321}, Style::Tint::red, Style::Tint::orange,
         "battery.75percent", Style::Tint::green, "健康度 86%", Page::battery},
        {0.5, 4, HomeFigures::Battery{19, true, 0, 4000}, Style::Tint::blue, Style::Tint::orange, "battery.100.bolt",
         Style::Tint::red, "健康度 0%", Page::battery},
    };
    for (const Case& c : cases) {
        HomeFigures f;
        f.diskUsedPercent = c.diskUsed;
        f.pressure = c.pressure;
        f.battery = c.battery;
        f.memoryUsed = 6200000000ULL;
        f.memoryTotal = 16000000000ULL;
        f.cpu = 0.257;
        source->set(f);
        EXPECT_EQ(card(0).tint, c.disk) << c.diskUsed;
        EXPECT_EQ(card(2).tint, c.memory) << c.pressure;
        EXPECT_EQ(card(2).value, QStringLiteral("38%"));
        EXPECT_EQ(card(3).icon, c.fourthIcon);
        EXPECT_EQ(card(3).tint, c.fourth);
        EXPECT_EQ(card(3).detail, c.fourthDetail);
        EXPECT_EQ(card(3).target, c.fourthTarget);
    }
    EXPECT_EQ(card(3).value, QStringLiteral("19%"));

    // Shown: the monitor starts and the summary arrives.
    home.show();
    EXPECT_EQ(source->starts, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(1).value != QStringLiteral("…"); }, patienceMs));
    EXPECT_EQ(card(1).value, QStringLiteral("1 KB"));

    // Pressing the disk card opens the disk page.
    QTest::mouseClick(home.stats()[0], Qt::LeftButton);
    EXPECT_EQ(state->page(), Page::disk);
}

// The dashboard sits on screen for hours while its figures change every two
// seconds: a new figure repaints its own line and lays out nothing, and a figure
// that did not change repaints nothing at all.
TEST(HomeView, IdleCardsRepaintOnlyTheFiguresThatChanged)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    auto* source = new FakeSource;
    HomeView home(*state, source);
    source->setParent(&home);
    HomeFigures f;
    f.diskFree = 100'000'000'000;
    f.diskTotal = 500'000'000'000;
    f.diskUsedPercent = 0.8;
    f.memoryUsed = 6'200'000'000ULL;
    f.memoryTotal = 16'000'000'000ULL;
    f.cpu = 0.25;
    source->set(f);
    home.resize(1000, 700);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home, patienceMs));
    HomeStat* disk = home.stats()[0];
    HomeStat* memory = home.stats()[2];
    HomeStat* cpu = home.stats()[3];
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk->valueShown() == QStringLiteral("100 GB"); }, patienceMs));
    EXPECT_EQ(disk->detailShown(), QStringLiteral("共 500 GB"));
    EXPECT_EQ(memory->valueShown(), QStringLiteral("38%"));
    EXPECT_EQ(cpu->valueShown(), QStringLiteral("25%"));
    // Every repaint still pending is done now, rather than after a pause that hopes
    // to be long enough: the window's update request, sent directly, paints what
    // is marked and nothing else.
    auto settle = [&home] {
        QCoreApplication::sendPostedEvents();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&home, &request);
    };
    settle();

    EventCounter counter(&home);
    // The same figures again (the sampler reports every cycle).
    source->set(f);
    settle();
    EXPECT_TRUE(counter.paints.isEmpty()) << counter.paints.size() << " widgets repainted";
    EXPECT_EQ(counter.layoutRequests, 0);

    // The processor moves: its figure and bar repaint, nothing else on the page does,
    // and nothing is laid out again.
    f.cpu = 0.5;
    source->set(f);
    settle();
    EXPECT_EQ(cpu->valueShown(), QStringLiteral("50%"));
    EXPECT_GT(counter.paints.value(cpu->findChildren<LiveText*>().value(0)), 0);
    for (HomeStat* other : {disk, memory})
        for (QWidget* w : other->findChildren<QWidget*>())
            EXPECT_EQ(counter.paints.value(w), 0) << w->metaObject()->className();
    for (ToolTile* tile : home.tiles())
        EXPECT_EQ(counter.paints.value(tile), 0);
    EXPECT_EQ(counter.layoutRequests, 0);

    // Crossing a threshold changes the tint: the symbol and title take it.
    counter.reset();
    f.diskFree = 40'000'000'000;
    f.diskUsedPercent = 0.92;
    source->set(f);
    settle();
    EXPECT_EQ(disk->card().tint, Style::Tint::red);
    EXPECT_EQ(disk->valueShown(), QStringLiteral("40 GB"));
    QLabel* diskTitle = disk->findChildren<QLabel*>().value(1);
    ASSERT_NE(diskTitle, nullptr);
    EXPECT_EQ(diskTitle->text(), QStringLiteral("磁盘可用"));
    EXPECT_EQ(diskTitle->palette().color(QPalette::WindowText), Style::tint(Style::Tint::red));
    EXPECT_GT(counter.paints.value(diskTitle), 0);
}

TEST(HomeView, RecentChipsAndTiles)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    auto* source = new FakeSource;
    HomeView home(*state, source);
    source->setParent(&home);
    EXPECT_TRUE(home.recentShown().isEmpty());
    Defaults::standard().set(SidebarState::recentKey, QStringLiteral("电池,未知页面,截图清理"));
    EXPECT_EQ(home.recentShown(), (QList<Page>{Page::battery, Page::shots}));

    // The chips never widen the page: at a narrow width those that fit show, the
    // most recent first, and the rest step aside until there is room.
    const QList<Page> five{Page::appearance, Page::network, Page::battery, Page::processes, Page::archive};
    QStringList raw;
    for (Page p : five)
        raw.append(Pages::rawValue(p));
    Defaults::standard().set(SidebarState::recentKey, raw.join(u','));
    const auto shownChips = [&] {
        QList<Page> shown;
        const QWidget* row = home.findChild<QWidget*>(QStringLiteral("recentChips"));
        for (Page p : five) {
            for (const RoundedBox* box : row->findChildren<RoundedBox*>(Qt::FindDirectChildrenOnly)) {
                if (box->accessibleName() == Pages::title(p) && box->isVisible())
                    shown.append(p);
            }
        }
        return shown;
    };
    auto* area = home.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    home.resize(520, 600);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home, patienceMs));
    QCoreApplication::processEvents();
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    const QList<Page> narrow = shownChips();
    EXPECT_FALSE(narrow.isEmpty());
    EXPECT_LT(narrow.size(), five.size());
    EXPECT_EQ(narrow, five.mid(0, narrow.size()));
    home.resize(1600, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownChips() == five; }, patienceMs));

    QList<Page> tiles;
    for (ToolTile* t : home.tiles())
        tiles.append(t->page());
    QList<Page> grouped;
    for (const PageGroup& g : PageGroup::all())
        grouped.append(g.pages);
    EXPECT_EQ(tiles, grouped);
}

TEST(Onboarding, ShownUntilDismissedOnce)
{
    Fixture fx;
    EXPECT_TRUE(OnboardingView::isDue());
    OnboardingView::markDone();
    EXPECT_FALSE(OnboardingView::isDue());
    EXPECT_TRUE(Defaults::standard().boolValue(OnboardingView::onboardedKey));
    Defaults::standard().remove(OnboardingView::onboardedKey);
    EXPECT_TRUE(OnboardingView::isDue());
}

// The first-run sheet hangs inside the main window, over its content, which it
// keeps out of reach until it closes; closing it by any means ends onboarding.
TEST(ContentView, OnboardingSheetWhileDueAndNeverTwice)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    // The dashboard would start the live monitors; this test is about the sheet.
    PageRegistry::add(Page::home, [] { return new QWidget; });
    ContentView content(*state);
    content.resize(1000, 700);
    auto sheets = [&] { return content.findChildren<OnboardingView*>().size(); };
    auto showAgain = [&] {
        content.hide();
        content.show();
        QCoreApplication::processEvents();
    };

    content.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, patienceMs));
    OnboardingView* view = content.findChild<OnboardingView*>();
    EXPECT_FALSE(view->window() != &content || view->isWindow()); // a sheet of the window, not a window
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(content.sidebar()->isEnabled());
    EXPECT_FALSE(content.router()->isEnabled());
    showAgain(); // shown again while the sheet is up
    EXPECT_EQ(sheets(), 1);

    // Escape closes it, and that ends onboarding too.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 0; }, patienceMs));
    EXPECT_FALSE(OnboardingView::isDue());
    EXPECT_TRUE(content.sidebar()->isEnabled());
    EXPECT_TRUE(content.router()->isEnabled());
    showAgain();
    EXPECT_EQ(sheets(), 0);

    // With the stored answer removed, the next showing presents the sheet again;
    // Return presses "开始使用".
    Defaults::standard().remove(OnboardingView::onboardedKey);
    showAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 1; }, patienceMs));
    QTest::keyClick(content.findChild<OnboardingView*>(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets() == 0; }, patienceMs));
    EXPECT_FALSE(OnboardingView::isDue());
    PageRegistry::remove(Page::home);
}

// English texts are longer than the Chinese ones: in the first-run sheet they
// wrap, and nothing of it (the subtitle, a permission's button, "Get Started")
// lies beyond the sheet's edge.
TEST(Onboarding, EnglishTextsStayInsideTheSheet)
{
    Fixture fx;
    std::vector<std::unique_ptr<QTranslator>> tables;
    for (const QString& file : QDir(":/i18n").entryList({"*_en.qm"})) {
        tables.push_back(std::make_unique<QTranslator>());
        ASSERT_TRUE(tables.back()->load(":/i18n/" + file)) << file.toStdString();
    }
    const auto inEnglish = [&](const QString& chinese) {
        for (const auto& t : tables) {
            const QString found = t->translate("QueldaToolkit", chinese.toUtf8().constData());
            if (!found.isEmpty())
                return found;
        }
        return chinese;
    };
    QWidget window;
    window.resize(680, 700); // a narrow window: the sheet cannot simply grow
    auto* view = new OnboardingView;
    int translated = 0;
    for (QLabel* label : view->findChildren<QLabel*>()) {
        const QString english = inEnglish(label->text());
        translated += english != label->text();
        label->setText(english);
    }
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        button->setText(inEnglish(button->text()));
    EXPECT_GE(translated, 5);
    Sheet::present(view, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, patienceMs));
    view->layout()->activate();
    QCoreApplication::processEvents();
    // What shows: visible widgets whose every enclosing widget has a size (a row
    // still waiting for its layout shows nothing yet).
    const auto shows = [&](QWidget* w) {
        for (QWidget* p = w; p && p != view; p = p->parentWidget()) {
            if (!p->isVisible() || p->size().isEmpty())
                return false;
        }
        return true;
    };
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!shows(w))
            continue;
        const int right = w->mapTo(view, QPoint(w->width(), 0)).x();
        const auto* label = qobject_cast<QLabel*>(w);
        EXPECT_LE(right, view->width()) << (label ? label->text().toStdString() : w->metaObject()->className());
    }
}

// The dashboard's live source merges every registered source, starts each one
// and follows each one's changes.
TEST(HomeSource, LiveSourceCombinesTheRegisteredSources)
{
    Registered none{};
    QObject cpuModel, batteryModel;
    int cpuStarts = 0;
    HomeFigureSources::add({[](HomeFigures& f) {
                                f.cpu = 0.25;
                                f.diskFree = 7;
                            },
                            [&] { ++cpuStarts; },
                            [&](QObject* context, std::function<void()> changed) {
                                QObject::connect(&cpuModel, &QObject::objectNameChanged, context, std::move(changed));
                            }});
    HomeFigureSources::add({[](HomeFigures& f) {
                                f.battery = HomeFigures::Battery{80, true, 100, 90};
                            },
                            {},
                            [&](QObject* context, std::function<void()> changed) {
                                QObject::connect(&batteryModel, &QObject::objectNameChanged, context,
                                                 std::move(changed));
                            }});
    std::unique_ptr<HomeSource> source(HomeSource::live(nullptr));
    const HomeFigures f = source->figures();
    EXPECT_EQ(f.cpu, 0.25);
    EXPECT_EQ(f.diskFree, 7);
    EXPECT_EQ(f.diskTotal, 1); // no source fills it
    ASSERT_TRUE(f.battery.has_value());
    EXPECT_EQ(f.battery->percent, 80);

    source->start();
    EXPECT_EQ(cpuStarts, 1);
    QSignalSpy changes(source.get(), &HomeSource::changed);
    cpuModel.setObjectName(QStringLiteral("a"));
    batteryModel.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(changes.size(), 2);
}

// The menu-bar item: its context menu holds the main window's entry and "退出";
// its panel holds every registered section in order, and there is none without them.
TEST(MenuBarItem, PanelHoldsTheSectionsInOrder)
{
    Registered none{};
    std::unique_ptr<QMenu> menu(MenuBarItem::makeMenu());
    QStringList entries;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            entries << a->text();
    }
    EXPECT_EQ(entries, (QStringList{"Quelda 工具箱", "退出"}));
    EXPECT_EQ(MenuBarItem::makePanel(), nullptr);

    MenuBarSections::add([] { return new QLabel(QStringLiteral("电池")); });
    MenuBarSections::add([] { return new QLabel(QStringLiteral("防休眠")); });
    std::unique_ptr<QWidget> panel(MenuBarItem::makePanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowType(), Qt::Popup);
    QStringList shown;
    for (QLabel* label : panel->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_EQ(shown, (QStringList{"电池", "防休眠"}));
}

// The About box names the application and its version beside its icon, wide enough
// that a title bar shows its whole title.
TEST(AboutBox, IconNameVersionAndAWholeTitle)
{
    AboutBox about;
    EXPECT_EQ(about.windowTitle(), "关于 Quelda 工具箱");
    QStringList texts;
    bool iconShown = false;
    for (QLabel* l : about.findChildren<QLabel*>()) {
        texts << l->text();
        iconShown = iconShown || !l->pixmap().isNull();
    }
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(texts.contains("Quelda 工具箱"));
    EXPECT_TRUE(texts.contains(QString("版本 %1（%2）")
                                   .arg(BundleInfo::string("CFBundleShortVersionString").value_or("?"),
                                        BundleInfo::string("CFBundleVersion").value_or("?"))))
        << texts.join(" | ").toStdString();
    // Room for the title and a window manager's buttons beside it.
    EXPECT_GE(about.width(), about.fontMetrics().horizontalAdvance(about.windowTitle()) + 150);

    // The application's icon comes in the sizes of the desktop's icon theme.
    const QList<QSize> sizes = AppIcon::icon().availableSizes();
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

// Rows whose English titles fit on one line ask for one line: the column scrolls
// to its last row and no further, into no blank space.
TEST(SidebarView, ScrollsNoFurtherThanItsLastRow)
{
    Fixture fx;
    std::unique_ptr<AppState> state(makeState());
    SidebarView sidebar(*state);
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/core_en.qm"));
    auto* scroll = sidebar.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    for (SidebarButton* b : scroll->widget()->findChildren<SidebarButton*>())
        b->setText(english.translate("QueldaToolkit", Pages::rawValue(b->page()).toUtf8().constData()));
    sidebar.resize(190, 400);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar, patienceMs));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const SidebarButton* last = sidebar.button(Page::settings);
    ASSERT_TRUE(last);
    const int below = scroll->viewport()->height() - last->mapTo(scroll->viewport(), QPoint(0, last->height())).y();
    EXPECT_GE(below, 0);
    EXPECT_LE(below, 4);
}
