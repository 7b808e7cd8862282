/*
 * Tests the clipboard history's user interface: where the panel opens, how the hot key toggles it,
 * what the list shows and finds, and what return, escape, the row menu, the clear button and the
 * switch do. Most tests copy clips into a history built over the fixture's fakes, act on the
 * widgets or the model, then read the result from the fake pasteboard and workspace, the history
 * or its saved file. Work that finishes later has to be driven on explicitly: waitFor for changes
 * that arrive through events, runLater for the delayed paste, and flush before the history file is
 * read or removed.
 */
#include "ClipboardView.h"
#include "CleanPreferences.h"
#include "ClipFixtures.h"
#include "ClipboardHistory.h"
#include "ClipboardList.h"
#include "ClipboardListModel.h"
#include "ClipboardPanel.h"
#include "Fixture.h"
#include "Pools.h"
#include "Switch.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using Screen = ClipboardPanel::Screen;

// A history in a fixture home over fakes, the panel over it opening at a pointer
// the test moves, on one 1280×800 screen with a 30-point bar at the top.
struct Views : ClipHome {
    QPointF pointer{640, 300};
    std::unique_ptr<ClipboardPanel> panel;

    // The active window is set to 41 first, so it is the one the panel should return the keyboard
    // to. The pointer lambda captures this and reads the field at each call, so a test can move
    // the pointer between openings.
    void SetUp() override
    {
        world.workspace.active = 41;
        start();
        panel = std::make_unique<ClipboardPanel>(
            *history, world.workspace, [this] { return pointer; },
            [] {
                return QList<Screen>{{QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770)}};
            });
        QObject::connect(history.get(), &ClipboardHistory::hotKeyPressed, [this] { panel->toggle(); });
    }
    // The panel refers to the history and the workspace, so it goes before them; then the shared
    // pool is drained so that no background task runs on into the next test.
    void TearDown() override
    {
        panel.reset();
        Pools::tasks().waitForDone();
    }
    // The result tells whether the press reached a registered hot key: it is false once recording
    // is turned off.
    bool pressHotKey() { return world.keys.press(9, EventHotKeys::command | EventHotKeys::shift); }
    // Previews in display order, after the search filter and with pinned entries first, which need
    // not be the order of history->items().
    QStringList shown(const ClipboardList& list) const
    {
        QStringList rows;
        for (const ClipItem& item : list.model().rows())
            rows.append(item.preview());
        return rows;
    }
    // Looks an action up by its exact visible title, so a changed menu text gives null here. The
    // menu is built anew on each call and thus reflects the item's present state, such as pinned
    // or not.
    QAction* menuAction(ClipboardList& list, const ClipItem& item, const QString& title)
    {
        QMenu* menu = list.menuFor(item, &list);
        for (QAction* a : menu->actions()) {
            if (a->text() == title)
                return a;
        }
        return nullptr;
    }
};

} // namespace

// The panel is 420 by 480, centred on the pointer horizontally with its top at the pointer, then
// moved into the visible frame. At x 640 the left edge is 640 - 210 = 430; at 1270 it would be
// 1060, but is held to 1280 - 420 = 860. When the frame is too small the right edge and the top
// win: x becomes 300 - 420 = -120 and y stays at 20.
TEST(ClipboardPanelPlace, HangsUnderThePointerInsideTheVisibleFrame)
{
    const QList<Screen> one = {{QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 720)}};
    // The second screen starts 200 points above the first, so a negative y is a valid position
    // there and must not be clamped to zero.
    const QList<Screen> two = {one[0], {QRectF(1280, -200, 1000, 1000), QRectF(1280, -200, 1000, 1000)}};
    const struct {
        const char* name;
        QPointF pointer;
        QList<Screen> screens;
        std::optional<QPointF> topLeft;
    } cases[] = {
        {"in the middle", {640, 200}, one, QPointF(430, 200)},
        {"100 points from the left edge", {100, 200}, one, QPointF(0, 200)},
        {"near the right edge", {1270, 200}, one, QPointF(860, 200)},
        {"near the bottom", {640, 700}, one, QPointF(430, 750 - 480)},
        {"above the visible frame", {640, 10}, one, QPointF(430, 30)},
        {"on the second screen", {1500, -100}, two, QPointF(1290, -100)},
        {"off every screen goes to the primary one", {-500, -500}, two, QPointF(0, 30)},
        {"a visible frame smaller than the panel",
         {50, 50},
         {{QRectF(0, 0, 300, 300), QRectF(0, 20, 300, 280)}},
         QPointF(300 - 420, 20)},
        {"no screen", {50, 50}, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardPanel::place(c.pointer, c.screens), c.topLeft) << c.name;
}

TEST_F(Views, TheHotKeyTogglesOneReusedPanelAndHandsTheKeyboardBack)
{
    EXPECT_FALSE(panel->window()) << "made on the first opening";
    ASSERT_TRUE(pressHotKey());
    QWidget* window = panel->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(window->size(), QSize(420, 480));
    EXPECT_EQ(window->pos(), QPoint(430, 300));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(panel->returnWindow(), 41u);

    // Text left in the search field shows later that reopening keeps the list's state as well as
    // the window.
    panel->list()->searchField()->setText("kept");
    world.workspace.active = 99; // the panel took the keyboard
    pressHotKey();
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(world.workspace.activations, (std::vector<quint64>{41}));
    EXPECT_EQ(world.workspace.active, 41u);

    // Both edges apply on this opening: 100 - 210 is left of the screen, so x is 0, and 700 + 480
    // passes the bottom at 800, so y is 320.
    pointer = {100, 700};
    pressHotKey();
    EXPECT_EQ(panel->window(), window) << "the same window again";
    EXPECT_EQ(window->pos(), QPoint(0, 800 - 480));
    EXPECT_EQ(panel->list()->searchField()->text(), QStringLiteral("kept"));
}

TEST_F(Views, WithTheSettingOffThePanelCannotBeOpened)
{
    Defaults::standard().set(ClipboardHistory::settingKey, false);
    // Applies the changed setting at once, so the key press below cannot run ahead of it.
    history->sync();
    EXPECT_FALSE(pressHotKey());
    EXPECT_FALSE(panel->window());
}

TEST_F(Views, TheEmptyTextFollowsTheSetting)
{
    ClipboardList list(*history, false);
    EXPECT_EQ(list.emptyText(), QStringLiteral("还没有记录。复制一些内容后会出现在这里。"));
    copy(ClipData::text("hello"));
    EXPECT_EQ(list.emptyText(), QString());
    // A search without matches gives the same text as an empty history, though an entry exists.
    list.searchField()->setText("nothing like it");
    EXPECT_EQ(list.emptyText(), QStringLiteral("还没有记录。复制一些内容后会出现在这里。"));
    Defaults::standard().set(ClipboardHistory::settingKey, false);
    // No sync here: the list has to notice the changed setting by itself, which happens only once
    // events run.
    EXPECT_TRUE(waitFor([&] { return list.emptyText() == QStringLiteral("剪贴板历史未开启"); }));

    // A longer translation keeps to one line wherever the list has the room.
    auto* empty = list.findChild<QLabel*>(QStringLiteral("clipboardEmpty"));
    ASSERT_TRUE(empty);
    empty->setText(QStringLiteral("Clipboard history is off"));
    list.resize(800, 400);
    list.show();
    // The label has its real width only after the window is shown and laid out, so measuring
    // earlier would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, patienceMs));
    EXPECT_GE(empty->contentsRect().width(), empty->fontMetrics().horizontalAdvance(empty->text()));
}

TEST_F(Views, SearchMatchesPreviewsAndPinnedEntriesComeFirst)
{
    copy(ClipData::files({fx.inHome("Projects/plan.txt")}));
    copy(ClipData::text("Meeting notes"));
    copy(ClipData::image());
    copy(ClipData::text("another line"));
    // Items run from newest to oldest, so index 3 is the first copy. Pinning lifts it above the
    // three newer ones, which keep their order.
    history->togglePin(history->items()[3]); // the oldest, the files entry
    ClipboardList list(*history, true);
    EXPECT_EQ(shown(list), (QStringList{"plan.txt", "another line", "图片", "Meeting notes"}));

    // Only the preview is searched, ignoring case: "Projects" is in the file's path but not in its
    // preview "plan.txt", so it finds nothing. An image is found by its label.
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"Projects", {}}, {"PLAN", {"plan.txt"}},     {"notes", {"Meeting notes"}},
        {"图", {"图片"}}, {"line", {"another line"}},
    };
    for (const auto& c : cases) {
        list.searchField()->setText(QString::fromUtf8(c.query));
        EXPECT_EQ(shown(list), c.rows) << c.query;
    }
}

TEST_F(Views, RowsShowTheSourceAndARelativeDate)
{
    world.workspace.front = Workspace::App{"org.gnome.Terminal", "终端"};
    copy(ClipData::text("ls"));
    // With no front application the entry has no source, and its detail text starts directly with
    // the separator.
    world.workspace.front.reset();
    copy(ClipData::text("pwd"));
    // The model takes its clock as an argument; one fixed at 180 seconds after the fixture's time
    // makes "3 minutes ago" exact.
    const QDateTime later = world.now.addSecs(180);
    ClipboardListModel model(*history, nullptr, [later] { return later; });
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("pwd"));
    EXPECT_EQ(model.data(model.index(0), ClipboardListModel::DetailRole).toString(), QStringLiteral(" · 3分钟前"));
    EXPECT_EQ(model.data(model.index(1), ClipboardListModel::DetailRole).toString(), QStringLiteral("终端 · 3分钟前"));
}

TEST_F(Views, AnImageRowShowsItsPictureOnceReadAndTextWithoutIt)
{
    copy(ClipData::image());
    copy(ClipData::image());
    // The older picture's file is removed before the model exists, so row 1 can never have been
    // read from disk.
    ASSERT_TRUE(QFile::remove(history->imagePath(history->items()[1])));
    ClipboardListModel model(*history);
    const auto thumbnail = [&](int row) {
        return model.data(model.index(row), ClipboardListModel::ThumbnailRole).value<QImage>();
    };
    // The picture is read in the background, so the first requests may return a null image; asking
    // again while events run picks it up.
    EXPECT_TRUE(waitFor([&] { return !thumbnail(0).isNull(); }));
    EXPECT_EQ(thumbnail(0).size(), QSize(2, 2));
    Pools::tasks().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(thumbnail(1).isNull()) << "a missing file shows the text symbol";
}

TEST_F(Views, ReturnOnThePageOnlyCopiesAndInThePanelHidesAndPastes)
{
    copy(ClipData::text("first"));
    copy(ClipData::text("second"));
    ClipboardView page(*history);
    page.list()->searchField()->setText("fir");
    QTest::keyClick(page.list()->searchField(), Qt::Key_Return);
    EXPECT_EQ(world.pasteboard.string(), QStringLiteral("first"));
    // The paste is queued in world.later, so an empty queue proves that none was requested.
    EXPECT_TRUE(world.later.empty()) << "nothing is pasted from the page";
    EXPECT_FALSE(panel->window()) << "the panel is not touched";

    pressHotKey();
    panel->list()->searchField()->setText("sec");
    // Stands for the panel holding the keyboard, so that the return to window 41 below is a real
    // change.
    world.workspace.active = 99;
    QTest::keyClick(panel->list()->searchField(), Qt::Key_Return);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(world.pasteboard.string(), QStringLiteral("second"));
    EXPECT_EQ(world.workspace.active, 41u) << "the keyboard went back first";
    // The paste runs only now, after the panel is hidden and window 41 is active again, so it
    // lands in that window and not in the panel.
    world.runLater();
    EXPECT_EQ(world.workspace.pastes, (std::vector<quint64>{41}));
}

TEST_F(Views, CopyOnlyKeepsThePanelAndDeleteTakesThePicture)
{
    copy(ClipData::image());
    copy(ClipData::text("words"));
    pressHotKey();
    ClipboardList& list = *panel->list();
    QAction* copyOnly = menuAction(list, list.model().entry(0), "只复制");
    ASSERT_TRUE(copyOnly);
    copyOnly->trigger();
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(world.pasteboard.string(), QStringLiteral("words"));
    EXPECT_TRUE(world.later.empty());

    menuAction(list, list.model().entry(0), "置顶")->trigger();
    EXPECT_TRUE(history->items()[0].pinned);
    EXPECT_TRUE(menuAction(list, list.model().entry(0), "取消置顶"));

    // A copy, because the entry leaves the history below while its image path is still needed.
    const ClipItem image = list.model().entry(1);
    ASSERT_EQ(image.kind, ClipItem::Kind::image);
    menuAction(list, image, "从历史中删除")->trigger();
    EXPECT_FALSE(QFile::exists(history->imagePath(image)));
    // Forces the pending save out, so that the file can be compared with the entries in memory.
    history->flush();
    QFile file(dir + "/history.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ClipItem::decode(file.readAll()), history->items());
    EXPECT_EQ(shown(list), QStringList{"words"});
}

TEST_F(Views, EscapeHidesThePanel)
{
    pressHotKey();
    QTest::keyClick(panel->list()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(panel->visible());
}

TEST_F(Views, TheClearButtonAsksAndKeepsPinnedEntries)
{
    ClipboardView page(*history);
    EXPECT_FALSE(page.clearButton()->isEnabled());
    copy(ClipData::text("pinned"));
    history->togglePin(history->items()[0]);
    EXPECT_TRUE(page.clearButton()->isEnabled()) << "enabled when every entry is pinned";

    page.clearButton()->click();
    ASSERT_TRUE(page.confirmation());
    EXPECT_EQ(page.confirmation()->windowTitle(), QStringLiteral("清空剪贴板历史？"));
    // Flushing first leaves no earlier save pending; the file found again further down can then
    // only come from the clear itself.
    history->flush();
    ASSERT_TRUE(QFile::remove(dir + "/history.json"));
    page.confirmation()->findChild<QPushButton*>("confirmClear")->click();
    EXPECT_EQ(history->items().size(), 1);
    history->flush();
    EXPECT_TRUE(QFile::exists(dir + "/history.json")) << "rewritten although nothing went";

    // The history now holds one pinned and one loose entry; cancelling must keep both, hence the
    // size of 2.
    copy(ClipData::text("loose"));
    page.clearButton()->click();
    page.confirmation()->findChild<QPushButton*>("cancelClear")->click();
    EXPECT_EQ(history->items().size(), 2);
}

TEST_F(Views, TheSwitchStartsAndStopsRecordingAndTheListStays)
{
    Defaults::standard().set(ClipboardHistory::settingKey, false);
    history->sync();
    ClipboardView page(*history);
    // Lets queued events reach the page before the switch's starting state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.enabledSwitch()->isChecked());

    page.enabledSwitch()->click();
    EXPECT_TRUE(history->recording());
    EXPECT_TRUE(history->holdsHotKey());
    copy(ClipData::text("recorded"));
    page.enabledSwitch()->click();
    EXPECT_FALSE(history->recording());
    EXPECT_FALSE(history->holdsHotKey());
    // Switching off ends recording and releases the hot key, but entries already recorded stay
    // listed.
    EXPECT_EQ(shown(*page.list()), QStringList{"recorded"});
}
