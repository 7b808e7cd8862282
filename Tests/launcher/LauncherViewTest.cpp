/*
 * Drives the launcher's settings page through its controls and checks what it shows against what
 * reaches the preferences, the hot-key system and the model. The tests build a page over a fresh
 * launcher world, find controls by object name or text, and process events or wait where a change
 * has to settle. Dock changes happen outside the page's own signals, so the tests call refreshDock
 * after them.
 */
#include "LaunchFixtures.h"

#include "FakeDesktop.h"
#include "LauncherView.h"
#include "LaunchpadDock.h"
#include "PreferenceDomain.h"
#include "Switch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Returns the first button with exactly this text, or null. Hidden buttons are found too, so
// visibility is checked separately through shown.
QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A button must match the whole text, a label need only contain it. Visibility is judged relative
// to the page, so a widget inside a hidden row does not count.
bool shown(QWidget* page, const QString& text)
{
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const auto* b = qobject_cast<QPushButton*>(w);
        const auto* l = qobject_cast<QLabel*>(w);
        if (((b && b->text() == text) || (l && l->text().contains(text))) && w->isVisibleTo(page))
            return true;
    }
    return false;
}

// The view holds on to the model in w, so it is declared last and destroyed first.
struct PageWorld {
    PageWorld()
    {
        w.lp->start({});
        view = std::make_unique<LauncherView>(*w.lp, [this] { ++opens; });
        view->resize(800, 1200);
        view->show();
        QApplication::processEvents();
    }
    LaunchWorld w;
    int opens = 0;
    std::unique_ptr<LauncherView> view;
};

} // namespace

TEST(LauncherView, FreshStateShowsTheDefaults)
{
    PageWorld p;
    QWidget* page = p.view.get();
    EXPECT_EQ(page->findChild<QComboBox*>("launchpadHotKey")->currentText(), "Super+Shift+Space");
    EXPECT_EQ(page->findChild<QComboBox*>("launchpadSort")->currentText(), "自定义（可拖动排序）");
    // The slider counts in steps of eight pixels: position 10 stands for the default size of 80.
    EXPECT_EQ(page->findChild<QSlider*>()->value() * 8, 80);
    EXPECT_EQ(page->findChild<QLabel*>("iconSizeValue")->text(), "80");
    EXPECT_TRUE(page->findChild<Switch*>()->isChecked());
    EXPECT_FALSE(button(page, "恢复默认顺序")->isEnabled());
    EXPECT_FALSE(shown(page, "这个快捷键已被其他应用占用"));
    EXPECT_TRUE(shown(page, "在启动器里右键应用可以隐藏它"));
    EXPECT_TRUE(shown(page, "添加到程序坞"));
    EXPECT_FALSE(shown(page, "在文件管理器中显示"));
    EXPECT_FALSE(shown(page, "已在程序坞中"));
    button(page, "打开启动器")->click();
    EXPECT_EQ(p.opens, 1);
}

TEST(LauncherView, HotKeyChoicesRegisterOrWarn)
{
    PageWorld p;
    QWidget* page = p.view.get();
    auto* picker = page->findChild<QComboBox*>("launchpadHotKey");
    // Marks one combination as taken. The Super+Alt+L case runs into it: the choice is still
    // stored as 2, but a warning shows and no hot key is live.
    p.w.keys.taken.insert({37, 0x900});
    const struct {
        QString entry;
        int stored;
        bool warning;
        size_t live;
    } cases[] = {
        {"不使用", -1, false, 0},
        {"Super+Alt+L", 2, true, 0},
        {"F4", 3, false, 1},
        {"⌥ Space", 0, false, 1},
    };
    // The cases share one page, so their order matters: F4 after the refused choice also proves
    // that the warning goes away again.
    for (const auto& c : cases) {
        picker->setCurrentIndex(picker->findText(c.entry));
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the test emits it itself.
        emit picker->activated(picker->currentIndex());
        QApplication::processEvents();
        EXPECT_EQ(Defaults::standard().integer("launchpadHotKey"), c.stored) << c.entry.toStdString();
        EXPECT_EQ(shown(page, "这个快捷键已被其他应用占用"), c.warning) << c.entry.toStdString();
        EXPECT_EQ(p.w.keys.live().size(), c.live) << c.entry.toStdString();
    }
}

TEST(LauncherView, ResetOrderAndSliderAndSort)
{
    PageWorld p;
    makeApp(p.w.app("B"), appInfo("id.b"));
    makeApp(p.w.app("A"), appInfo("id.a"));
    p.w.reload();
    // Without a stored order the list is A, B, so index 1 is B and the stored order becomes B, A.
    p.w.lp->moveToFront(p.w.lp->apps().at(1)); // a drag stores an order
    QApplication::processEvents();
    QWidget* page = p.view.get();
    QPushButton* reset = button(page, "恢复默认顺序");
    ASSERT_TRUE(reset->isEnabled());
    reset->click();
    QApplication::processEvents();
    // The key must be gone altogether; an empty stored list would fail here.
    EXPECT_FALSE(Defaults::standard().stringArray("launchpadOrder"));
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_TRUE(waitFor([&] { return p.w.names(p.w.lp->apps()) == QStringList{"A", "B"}; }));

    auto* slider = page->findChild<QSlider*>();
    // Sweeps the whole range. The stored size must match the last position, 112 at the top, and
    // not one passed on the way.
    slider->setValue(slider->minimum());
    slider->setValue(slider->maximum());
    QApplication::processEvents();
    EXPECT_EQ(Defaults::standard().real("launchpadIconSize"), 112.0);
    EXPECT_EQ(page->findChild<QLabel*>("iconSizeValue")->text(), "112");

    auto* sort = page->findChild<QComboBox*>("launchpadSort");
    sort->setCurrentIndex(2);
    emit sort->activated(2);
    EXPECT_EQ(Defaults::standard().integer("launchpadSort"), 2);
}

TEST(LauncherView, HiddenRowsComeBackAndTheDockRowFollowsTheStub)
{
    PageWorld p;
    makeApp(p.w.app("Notes"), appInfo("id.notes"));
    makeApp(p.w.app("Mail"), appInfo("id.mail"));
    p.w.reload();
    // The list is Mail, Notes. Hiding index 1 first keeps Mail at index 0 for the next call,
    // whether or not the list has already changed.
    p.w.lp->hide(p.w.lp->apps().at(1));
    p.w.lp->hide(p.w.lp->apps().at(0));
    QApplication::processEvents();
    QWidget* page = p.view.get();
    QList<QPushButton*> restores;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == "恢复显示")
            restores.append(b);
    ASSERT_EQ(restores.size(), 2);
    EXPECT_TRUE(shown(page, "Mail"));
    restores.front()->click(); // the most recently hidden first: Mail
    EXPECT_TRUE(waitFor([&] { return p.w.names(p.w.lp->apps()) == QStringList{"Mail"}; }));

    // Stub installed but not in the Dock: both buttons.
    FakeDesktop gnome(p.w.fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    LaunchpadDock::install();
    p.view->refreshDock();
    EXPECT_TRUE(shown(page, "添加到程序坞"));
    EXPECT_TRUE(shown(page, "在文件管理器中显示"));
    button(page, "添加到程序坞")->click();
    p.view->refreshDock();
    EXPECT_TRUE(shown(page, "已在程序坞中"));
    EXPECT_FALSE(shown(page, "添加到程序坞"));
}

// A desktop with no dock to add to says why under the disabled button, not only in
// its tooltip, which a keyboard or touch user never sees.
TEST(LauncherView, ADesktopWithoutADockSaysWhyOnThePage)
{
    struct Case {
        const char* desktop;
        bool schemas;
        const char* why; // empty: the button works, nothing to explain
    };
    // The two GNOME cases differ only in the settings schemas, so together they show that the
    // missing schemas alone disable the button.
    const Case cases[] = {
        {"", false, "没有识别出正在运行的桌面，不知道把启动器放进哪个程序坞。"},
        {"XFCE", false, "Xfce 的面板不能由本应用添加图标；“启动器”已在应用列表里，可以从那里把它固定到面板上。"},
        {"GNOME", false, "没有找到 GNOME Shell 的收藏设置（org.gnome.shell），程序坞放不进启动器。"},
        {"GNOME", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + (c.schemas ? " with its settings" : ""));
        PageWorld p;
        // The desktop needs the page's fixture and so comes after the page, which has already
        // drawn its dock row by then; hence the refresh that follows.
        FakeDesktop desktop(p.w.fx, QString::fromLatin1(c.desktop), c.schemas ? FakeDesktop::gnome() : QStringList());
        p.view->refreshDock();
        QWidget* page = p.view.get();
        const QString why = QString::fromUtf8(c.why);
        EXPECT_EQ(button(page, "添加到程序坞")->isEnabled(), why.isEmpty());
        EXPECT_EQ(button(page, "添加到程序坞")->toolTip(), why);
        // The caption may be absent or merely hidden when the button works, so a null pointer is
        // accepted in that case only.
        const auto* caption = page->findChild<QLabel*>("dockUnavailable");
        if (why.isEmpty())
            EXPECT_FALSE(caption && caption->isVisibleTo(page));
        else
            EXPECT_TRUE(caption && caption->isVisibleTo(page) && caption->text() == why)
                << (caption ? caption->text().toStdString() : std::string());
    }
}
