#include "LaunchFixtures.h"

#include "LaunchpadPanel.h"
#include "LaunchpadView.h"
#include "PreferenceDomain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A shown launcher over 100 applications with a clock and delayed steps the test drives.
struct PanelWorld {
    explicit PanelWorld(int apps = 100)
    {
        for (int i = 0; i < apps; ++i)
            makeApp(w.app(QStringLiteral("App %1").arg(i, 3, 10, QChar('0'))), appInfo(QStringLiteral("id.%1").arg(i)));
        panel = std::make_unique<LaunchpadPanel>(
            *w.lp, [this] { return now; },
            [this](int ms, std::function<void()> fn) {
                later.append({ms, std::move(fn)});
            });
    }
    ~PanelWorld() { panel.reset(); }

    // Opens the launcher; the first opening waits for the model's first list.
    void show()
    {
        panel->show();
        ASSERT_TRUE(waitFor([this] { return panel->isShown(); }));
    }
    void runLater()
    {
        const auto pending = std::exchange(later, {});
        for (const auto& [ms, fn] : pending)
            fn();
    }
    void key(int qtKey, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(panel->view()->searchField(), &press);
    }
    void wheel(QPoint pixels, QPoint angle, Qt::ScrollPhase phase)
    {
        QWidget* target = panel->view()->grid();
        QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(target, &event);
    }

    LaunchWorld w;
    qint64 now = 100000;
    QList<std::pair<int, std::function<void()>>> later;
    std::unique_ptr<LaunchpadPanel> panel;
};

// Drag events straight to the widget: the application delivers them only while a
// real drag runs.
void deliver(QObject* target, QEvent* event)
{
    target->event(event);
}

// The cell of an application as the grid paints it now, if it is on screen.
std::optional<LaunchGrid::Drawn> drawnCell(const LaunchGrid* grid, const QString& path)
{
    for (const LaunchGrid::Drawn& cell : grid->drawn())
        if (cell.app.path == path)
            return cell;
    return std::nullopt;
}

// An animation held still at a moment of its run, so a test reads what that frame shows.
void holdAt(QVariantAnimation* animation, int ms)
{
    animation->pause();
    animation->setCurrentTime(ms);
}

// Both animations of this kind ease out: quick at first, over half-way at half time.
void expectEaseOut(const QVariantAnimation* animation, int duration)
{
    EXPECT_EQ(animation->duration(), duration);
    const QEasingCurve& curve = animation->easingCurve();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0.0);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1.0);
    EXPECT_GT(curve.valueForProgress(0.5), 0.6);
}

} // namespace

TEST(LaunchpadPanel, EscapeClearsTheSearchThenCloses)
{
    PanelWorld p;
    p.show();
    p.panel->show(); // a second show adds no second set of handlers
    ASSERT_TRUE(p.panel->isShown());
    EXPECT_EQ(p.w.lp->apps().size(), 100);

    p.key(Qt::Key_A, "a");
    EXPECT_EQ(p.w.lp->query(), "a"); // letters go to the search field
    p.w.lp->setCategory(QStringLiteral("其他"));
    p.key(Qt::Key_Escape);
    EXPECT_EQ(p.w.lp->query(), "");
    EXPECT_FALSE(p.w.lp->category());
    EXPECT_TRUE(p.panel->isShown());
    EXPECT_TRUE(p.later.isEmpty());

    p.key(Qt::Key_Escape);
    ASSERT_EQ(p.later.size(), 1);
    EXPECT_EQ(p.later.front().first, 130);
    p.runLater();
    EXPECT_FALSE(p.panel->isShown());
}

TEST(LaunchpadPanel, ArrowsAndReturnDriveTheSelection)
{
    PanelWorld p;
    p.show();
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.w.lp->selection(), 0);
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Enter);
    EXPECT_EQ(p.w.opened, QStringList{p.w.app("App 002")});
    p.runLater();
    EXPECT_FALSE(p.panel->isShown());
}

// An application that does not start keeps the launcher open and says why, by Return
// and by a click alike; the next one that starts closes it.
TEST(LaunchpadPanel, AnApplicationThatDoesNotStartKeepsTheLauncherOpenAndSaysWhy)
{
    PanelWorld p(5);
    p.w.failing.insert(p.w.app("App 000"), "无法打开“App 000”：找不到它的程序“/opt/gone”。");
    p.show();
    LaunchpadView* view = p.panel->view();
    view->resize(1440, 900);
    auto* error = view->findChild<QLabel*>("launchOpenError");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isVisible());

    p.key(Qt::Key_Down); // the first application
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.later.isEmpty()) << "no close begins";
    EXPECT_TRUE(p.panel->isShown());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "无法打开“App 000”：找不到它的程序“/opt/gone”。");

    LaunchGrid* grid = view->grid();
    const QPointF at = grid->cellRect(0).center();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_TRUE(p.panel->isShown());
    EXPECT_EQ(p.w.opened, (QStringList{p.w.app("App 000"), p.w.app("App 000")}));

    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(1).center().toPoint());
    EXPECT_FALSE(error->isVisible());
    p.runLater();
    EXPECT_FALSE(p.panel->isShown());
}

TEST(LaunchpadPanel, SwipesTurnOnePageAtFortyPoints)
{
    PanelWorld p;
    p.show();
    p.w.lp->perPage = 10;
    const struct {
        QList<int> deltas; // horizontal pixels, begin … end
        int page;
    } cases[] = {
        {{0, -15, -15, 0}, 0},                      // −30 turns nothing
        {{0, 15, 15, 0}, 0},                        // +30 neither
        {{0, -25, -25, 0}, 1},                      // −50: next page
        {{0, -30, -30, 0}, 2}, {{0, 25, 25, 0}, 1}, // +50: previous page
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.deltas.size(); ++i) {
            const Qt::ScrollPhase phase = i == 0 ? Qt::ScrollBegin
                : i == c.deltas.size() - 1       ? Qt::ScrollEnd
                                                 : Qt::ScrollUpdate;
            p.wheel(QPoint(c.deltas.at(i), 0), QPoint(c.deltas.at(i) * 8, 0), phase);
        }
        // The momentum after the fingers lift turns nothing.
        p.wheel(QPoint(-200, 0), QPoint(-1600, 0), Qt::ScrollMomentum);
        EXPECT_EQ(p.w.lp->page(), c.page);
    }
}

TEST(LaunchpadPanel, WheelTurnsAtMostOnePagePerThreeTenths)
{
    PanelWorld p;
    p.show();
    p.w.lp->perPage = 10;
    for (int i = 0; i < 3; ++i) {
        p.wheel(QPoint(), QPoint(0, -120), Qt::NoScrollPhase);
        p.now += 100;
    }
    EXPECT_EQ(p.w.lp->page(), 1);
    p.now += 101;
    p.wheel(QPoint(), QPoint(0, -120), Qt::NoScrollPhase);
    EXPECT_EQ(p.w.lp->page(), 2);
    p.now += 400;
    p.wheel(QPoint(), QPoint(0, 120), Qt::NoScrollPhase);
    EXPECT_EQ(p.w.lp->page(), 1);
    p.now += 400;
    p.wheel(QPoint(), QPoint(), Qt::NoScrollPhase);
    EXPECT_EQ(p.w.lp->page(), 1);
}

TEST(LaunchpadPanel, ToggleWaitsAfterACloseAndAQuickReopenStaysUp)
{
    PanelWorld p;
    p.panel->toggle();
    // The first opening waits for the list, then the queued opening makes the
    // content visible.
    EXPECT_FALSE(p.panel->isShown());
    ASSERT_TRUE(waitFor([&] { return p.panel->isShown(); }));
    EXPECT_EQ(p.w.lp->apps().size(), 100);
    QApplication::processEvents();
    ASSERT_TRUE(p.w.lp->visible());

    // Closed and shown again before the window goes: it stays.
    p.panel->close();
    p.show();
    QApplication::processEvents();
    p.runLater();
    EXPECT_TRUE(p.panel->isShown());

    p.panel->toggle();
    p.runLater();
    EXPECT_FALSE(p.panel->isShown());
    p.now += 300;
    p.panel->toggle();
    EXPECT_FALSE(p.panel->isShown());
    p.now += 200;
    p.panel->toggle();
    EXPECT_TRUE(p.panel->isShown());

    // The hot key and the socket reach the panel through the model.
    QApplication::processEvents();
    emit p.w.lp->toggleRequested();
    p.runLater();
    EXPECT_FALSE(p.panel->isShown());
}

TEST(LaunchpadPanel, OpeningZoomsInFromEightPercentLargerAndClosingReverses)
{
    PanelWorld p;
    p.show();
    LaunchpadView* view = p.panel->view();
    // The first frame shows the content enlarged and transparent.
    EXPECT_DOUBLE_EQ(view->contentScale(), 1.08);
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 0.0);

    QApplication::processEvents();
    QVariantAnimation* reveal = view->revealAnimation();
    ASSERT_EQ(reveal->state(), QAbstractAnimation::Running);
    EXPECT_EQ(reveal->duration(), 180);
    // An ease-out is past half-way at half its time.
    EXPECT_GT(reveal->easingCurve().valueForProgress(0.5), 0.6);
    reveal->setCurrentTime(reveal->duration());
    EXPECT_DOUBLE_EQ(view->contentScale(), 1.0);
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 1.0);

    p.panel->close();
    EXPECT_EQ(reveal->duration(), 120);
    EXPECT_LT(reveal->easingCurve().valueForProgress(0.5), 0.4);
    reveal->pause();
    reveal->setCurrentTime(60);
    EXPECT_GT(view->contentScale(), 1.0);
    EXPECT_LT(view->contentScale(), 1.08);
    // Shown again mid-way, it zooms back in from where it stood.
    const double midway = view->contentOpacity();
    p.show();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(reveal->startValue().toDouble(), midway);
    reveal->setCurrentTime(reveal->duration());
    EXPECT_DOUBLE_EQ(view->contentScale(), 1.0);
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 1.0);

    p.panel->close();
    reveal->setCurrentTime(reveal->duration());
    EXPECT_DOUBLE_EQ(view->contentScale(), 1.08);
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 0.0);
}

TEST(LaunchGrid, GeometryFollowsTheWindowIconSizeAndCategoryRow)
{
    const struct {
        QSizeF window;
        double icon;
        bool categories;
        int cols, rows;
    } cases[] = {
        {{1440, 900}, 80, true, 9, 4}, {{1440, 900}, 80, false, 9, 5}, {{1920, 1080}, 80, true, 12, 6},
        {{800, 600}, 112, true, 3, 2}, {{200, 100}, 56, false, 3, 2},
    };
    for (const auto& c : cases) {
        const LaunchGeometry g = launchGeometry(c.window, c.icon, c.categories);
        EXPECT_EQ(g.cols, c.cols) << c.window.width();
        EXPECT_EQ(g.rows, c.rows) << c.window.width();
        EXPECT_EQ(g.cell, QSizeF(c.icon + 60, c.icon + 54));
    }
}

TEST(LaunchGrid, EmptyTextsChipsAndDots)
{
    PanelWorld p(0);
    p.show();
    p.panel->window()->resize(1440, 900);
    LaunchpadView* view = p.panel->view();
    view->resize(1440, 900);
    auto* empty = view->findChild<QLabel*>("launchEmpty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "没有应用");
    EXPECT_FALSE(view->grid()->isVisibleTo(view));
    EXPECT_EQ(view->findChildren<QPushButton*>().size(), 1); // "全部" alone
    EXPECT_EQ(view->findChildren<QPushButton*>().front()->text(), "全部");

    p.w.lp->setQuery(QStringLiteral(" zz "));
    EXPECT_EQ(empty->text(), "没有找到“ zz ”");

    // Sixteen categories: the first fourteen get chips.
    const char* slugs[] = {"productivity", "business", "developer-tools", "utilities",     "graphics-design",
                           "photography",  "video",    "music",           "entertainment", "social-networking",
                           "education",    "finance",  "lifestyle",       "news",          "reference",
                           "weather"};
    int n = 0;
    for (const char* slug : slugs) {
        makeApp(p.w.app(QStringLiteral("C%1").arg(n)), appInfo(QStringLiteral("id.c%1").arg(n), slug));
        ++n;
    }
    p.w.lp->setQuery(QString());
    p.w.reload();
    QApplication::processEvents(); // new chips are shown on the next turn of the loop
    int visibleChips = 0;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        visibleChips += b->isVisibleTo(view) ? 1 : 0;
    EXPECT_EQ(visibleChips, 15);
    EXPECT_EQ(p.w.lp->perPage, 36);
    EXPECT_EQ(p.w.lp->cols, 9);
}

TEST(LaunchGrid, DropOnItselfStoresTheOrderAndClearsTheMark)
{
    PanelWorld p(5);
    p.show();
    p.panel->window()->resize(1440, 900);
    LaunchpadView* view = p.panel->view();
    view->resize(1440, 900);
    LaunchGrid* grid = view->grid();
    const QPoint at = grid->cellRect(1).center().toPoint();
    ASSERT_EQ(grid->cellAt(at), 1);
    p.w.lp->dragging = p.w.app("App 001");

    QMimeData data;
    data.setText(p.w.app("App 001"));
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(grid, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(grid, &drop);
    EXPECT_FALSE(p.w.lp->dragging);
    EXPECT_EQ(Defaults::standard().stringArray("launchpadOrder").value_or(QStringList()), p.w.paths());

    // Dragging over another cell moves the entry there at once.
    p.w.lp->dragging = p.w.app("App 000");
    const QPoint third = grid->cellRect(3).center().toPoint();
    QDragMoveEvent over(third, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(grid, &over);
    EXPECT_EQ(p.w.names(p.w.lp->apps()), (QStringList{"App 001", "App 002", "App 003", "App 000", "App 004"}));

    // Closing the window mid-drag clears the mark.
    p.panel->close();
    EXPECT_FALSE(p.w.lp->dragging);
}

TEST(LaunchGrid, HoveredIconGrowsAndEasesBack)
{
    PanelWorld p(5);
    p.show();
    LaunchpadView* view = p.panel->view();
    view->resize(1440, 900);
    LaunchGrid* grid = view->grid();
    QVariantAnimation* hover = grid->hoverAnimation();
    const QString first = p.w.app("App 001"), second = p.w.app("App 002");
    const auto scale = [&](const QString& path) { return drawnCell(grid, path).value().iconScale; };
    const auto moveTo = [&](int index) {
        const QPointF at = grid->cellRect(index).center();
        QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
    };

    moveTo(1);
    ASSERT_EQ(hover->state(), QAbstractAnimation::Running);
    expectEaseOut(hover, 120);
    EXPECT_DOUBLE_EQ(scale(first), 1.0); // the first frame starts from rest
    holdAt(hover, 60);
    const double halfway = scale(first);
    EXPECT_GT(halfway, 1.03);
    EXPECT_LT(halfway, 1.06);

    // The pointer moves on mid-way: the first icon shrinks back from where it stood.
    moveTo(2);
    EXPECT_DOUBLE_EQ(scale(first), halfway);
    EXPECT_DOUBLE_EQ(scale(second), 1.0);
    holdAt(hover, 60);
    EXPECT_LT(scale(first), halfway);
    EXPECT_GT(scale(second), 1.0);
    hover->setCurrentTime(120);
    EXPECT_DOUBLE_EQ(scale(first), 1.0);
    EXPECT_DOUBLE_EQ(scale(second), 1.06);

    // Leaving the grid lets the last one go too; the others never moved.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    hover->setCurrentTime(120);
    for (const LaunchGrid::Drawn& cell : grid->drawn())
        EXPECT_DOUBLE_EQ(cell.iconScale, 1.0) << cell.app.name.toStdString();
}

TEST(LaunchGrid, ChipPressEasesTheMarkAndTheCellsIntoTheCategory)
{
    PanelWorld p(0);
    const struct {
        const char* name;
        const char* slug;
    } apps[] = {{"A Game", "games"}, {"B Tool", "utilities"}, {"C Game", "action-games"}, {"D Tool", "utilities"}};
    for (const auto& app : apps)
        makeApp(p.w.app(app.name), appInfo(QStringLiteral("id.") + app.name, app.slug));
    p.w.reload();
    p.show();
    LaunchpadView* view = p.panel->view();
    view->resize(1440, 900);
    QApplication::processEvents();
    LaunchGrid* grid = view->grid();
    const QString games = QStringLiteral("游戏");
    QPushButton* chip = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == games)
            chip = b;
    ASSERT_TRUE(chip);
    const QString a = p.w.app("A Game"), b = p.w.app("B Tool"), c = p.w.app("C Game");
    const QRectF cBefore = grid->cellRect(2);
    EXPECT_DOUBLE_EQ(view->chipMark(std::nullopt), 1.0);

    chip->click();
    // The category changes at once; what it changes on screen follows the animation.
    EXPECT_EQ(p.w.lp->category(), games);
    EXPECT_EQ(p.w.names(p.w.lp->visibleApps()), (QStringList{"A Game", "C Game"}));
    QVariantAnimation* marks = view->chipAnimation();
    QVariantAnimation* cells = grid->changeAnimation();
    ASSERT_EQ(marks->state(), QAbstractAnimation::Running);
    ASSERT_EQ(cells->state(), QAbstractAnimation::Running);
    expectEaseOut(marks, 150);
    expectEaseOut(cells, 150);

    // How far C has come from its old place toward its new one.
    const auto cWay = [&] {
        return (drawnCell(grid, c)->cell.left() - cBefore.left()) / (grid->cellRect(1).left() - cBefore.left());
    };
    const auto at = [&](int ms) {
        holdAt(marks, ms);
        holdAt(cells, ms);
        // A is first in both lists and never moves.
        EXPECT_EQ(drawnCell(grid, a)->cell, grid->cellRect(0)) << ms;
        EXPECT_EQ(drawnCell(grid, a)->opacity, 1.0) << ms;
    };

    at(0); // the first frame is the one before the press
    EXPECT_DOUBLE_EQ(view->chipMark(std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(view->chipMark(games), 0.0);
    EXPECT_DOUBLE_EQ(cWay(), 0.0);
    EXPECT_DOUBLE_EQ(drawnCell(grid, b)->opacity, 1.0);

    at(75); // half the time is more than half the way
    EXPECT_GT(view->chipMark(games), 0.5);
    EXPECT_NEAR(view->chipMark(std::nullopt) + view->chipMark(games), 1.0, 1e-9);
    EXPECT_GT(cWay(), 0.5);
    EXPECT_LT(cWay(), 1.0);
    EXPECT_GT(drawnCell(grid, b)->opacity, 0.0);
    EXPECT_LT(drawnCell(grid, b)->opacity, 0.5);

    at(150); // the end: only the category's cells, in their places
    EXPECT_DOUBLE_EQ(view->chipMark(std::nullopt), 0.0);
    EXPECT_DOUBLE_EQ(view->chipMark(games), 1.0);
    QStringList drawn;
    for (const LaunchGrid::Drawn& cell : grid->drawn())
        drawn.append(cell.app.name);
    EXPECT_EQ(drawn, (QStringList{"A Game", "C Game"}));
    EXPECT_EQ(drawnCell(grid, c)->cell, grid->cellRect(1));

    // A choice made elsewhere (Escape clears the category) moves the mark at once.
    p.w.lp->setCategory(std::nullopt);
    EXPECT_NE(marks->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(view->chipMark(std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(view->chipMark(games), 0.0);
}

// Pressing a chip leaves the keyboard with the search field, so typing after a
// category is chosen still searches.
TEST(LaunchGrid, ChipPressKeepsTypingInTheSearch)
{
    PanelWorld p(0);
    makeApp(p.w.app("A Game"), appInfo(QStringLiteral("id.a"), "games"));
    p.w.reload();
    p.show();
    LaunchpadView* view = p.panel->view();
    QApplication::processEvents();
    QPushButton* chip = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("游戏"))
            chip = b;
    ASSERT_TRUE(chip);
    ASSERT_EQ(view->window()->focusWidget(), view->searchField());

    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(p.w.lp->category(), QStringLiteral("游戏"));
    EXPECT_EQ(view->window()->focusWidget(), view->searchField());
}

// A start for the launcher builds what else it shows only once the launcher's
// window is on screen: the steps wait for its first paint, run once, and a step
// asked for later runs on the next turn.
TEST(LaunchpadPanel, StepsAfterTheFirstPaintWaitForIt)
{
    PanelWorld p;
    QStringList ran;
    p.panel->afterFirstPaint([&ran] { ran.append("main window"); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    p.show();
    ASSERT_TRUE(waitFor([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{"main window"});
    ASSERT_TRUE(p.panel->window()->isVisible());

    p.panel->afterFirstPaint([&ran] { ran.append("later"); });
    EXPECT_EQ(ran.size(), 1);
    ASSERT_TRUE(waitFor([&] { return ran.size() == 2; }));
    p.panel->window()->repaint();
    settle();
    EXPECT_EQ(ran, QStringList({"main window", "later"}));
}
