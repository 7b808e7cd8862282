/*
 * Drives a real StartupView and StartupManager against fake command-line tools and files laid out
 * in a fixture. A test first builds a World, then the manager, then the view on it, calls show(),
 * which starts the first load, and waits in loaded() before it looks at anything. From there it
 * finds widgets by object name and compares their texts, menus and enabled state. Actions go in
 * through buttons, menu entries or direct calls, and those that reload the list need another
 * loaded() before rows are looked up again.
 */
#include "StartupView.h"
#include "CodeSigning.h"
#include "EnvScope.h"
#include "FakeDesktopSettings.h"
#include "Fixture.h"
#include "MiddleElidedLabel.h"
#include "SettingsPanes.h"
#include "StartupManager.h"
#include "Trash.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Three user agents (one running and disabled, one without program, one owned by
// an application), no global agent or daemon, and one extension whose application is gone.
struct World {
    Fixture fx;
    // Must stay below fx: members are initialised in declaration order, and this path is computed
    // from the fixture.
    QString agents = fx.inHome("Library/LaunchAgents/");
    World()
    {
        // The script matches on "$1 $2", so a bare `list` arrives as "list " with a trailing
        // space. The pattern after print-disabled accepts any user id. Other subcommands match
        // nothing, print nothing and exit with 0, so they count as successful.
        fx.fakeTool("/bin/launchctl",
                    "case \"$1 $2\" in\n"
                    "'list ') printf 'PID\\tStatus\\tLabel\\n42\\t0\\tcom.both.agent\\n' ;;\n"
                    "'print-disabled gui/'*) printf '\\t\"com.both.agent\" => disabled\\n' ;;\n"
                    "esac\n");
        fx.fakeTool("/usr/bin/systemextensionsctl",
                    "printf 'enabled\\tactive\\tteamID\\tbundleID (version)\\tname\\t[state]\\n'\n"
                    "printf '*\\t*\\tAB12\\tnet.gone.vpn.ext (1)\\tGone VPN\\t[activated enabled]\\n'\n");
        // The trailing (OE) holds the kernel's taint flags: O for an out-of-tree module, E for an
        // unsigned one. Both come back as words in the extension row that the first test compares.
        Fixture::write(fx.inRoot("/proc/modules"), "vboxdrv 696320 2 - Live 0x0000000000000000 (OE)\n");
        fx.fakeTool("/usr/sbin/modinfo", "printf 'filename: /lib/modules/misc/vboxdrv.ko\\nversion: 7.0\\n'\n");
        Fixture::write(fx.inRoot("/usr/bin/tool"), "x");
        Fixture::write(fx.inRoot("/Applications/Foo.app/Contents/MacOS/foo"), "x");
        // Signatures are recorded under the path as the plist names it, without the fixture root
        // in front.
        for (const char* p : {"/usr/bin/tool", "/Applications/Foo.app/Contents/MacOS/foo"})
            CodeSigning::record(p, CodeSigning::Kind::Certificate, "Developer ID Application: Example");
        Fixture::writePlist(agents + "both.plist",
                            QVariantMap{{"Label", "com.both.agent"}, {"Program", "/usr/bin/tool"}});
        Fixture::writePlist(agents + "none.plist", QVariantMap{{"Label", "com.none.agent"}});
        Fixture::writePlist(
            agents + "foo.plist",
            QVariantMap{{"Label", "com.foo.agent"}, {"Program", "/Applications/Foo.app/Contents/MacOS/foo"}});
    }
};

// Matches the whole plist path, so callers build it from World::agents exactly as the constructor
// did. Gives nullptr when no row has it, which the removal test uses as proof that a row is gone.
QWidget* rowOf(const QWidget& view, const QString& plist)
{
    for (QWidget* w : view.findChildren<QWidget*>("launchItemRow"))
        if (w->property("plist").toString() == plist)
            return w;
    return nullptr;
}

// isHidden() is true only for labels hidden themselves, so the texts can be read even if a parent
// is not on screen. Elided labels give their full text, which keeps comparisons independent of the
// row's width.
QStringList texts(const QWidget* w)
{
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->isHidden() && !l->text().isEmpty())
            out << (qobject_cast<MiddleElidedLabel*>(l) ? static_cast<MiddleElidedLabel*>(l)->fullText() : l->text());
    return out;
}

// Separators become "—" so that one list comparison checks grouping as well as order. The row is
// dereferenced directly, so assert it is not null first.
QStringList menuOf(const QWidget* row)
{
    QStringList out;
    for (QAction* a : row->findChild<QToolButton*>("itemMenu")->menu()->actions())
        out << (a->isSeparator() ? "—" : a->text());
    return out;
}

// Searches inside the named section because the label name "count" is shared between sections.
QString count(const StartupView& view, const char* section)
{
    return view.findChild<QWidget*>(section)->findChild<QLabel*>("count")->text();
}

// Succeeds only with at least one item, which the three agents in World provide. After an action,
// old items may still be listed, so it is the loading flag that makes this wait for the reload.
bool loaded(StartupManager& m)
{
    return waitFor([&] { return !m.loading() && !m.items().isEmpty(); });
}

} // namespace

TEST(StartupView, ShowsItemsWithBadgesOwnersWarningsAndCounts)
{
    World w;
    StartupManager m([](const QString&) { return std::nullopt; });
    StartupView view(m);
    view.show();
    EXPECT_TRUE(m.loading()) << "a first visit with no items loads";
    ASSERT_TRUE(loaded(m));

    const QWidget* both = rowOf(view, w.agents + "both.plist");
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(texts(both).contains("运行中"));
    EXPECT_TRUE(texts(both).contains("已停用"));
    EXPECT_TRUE(texts(both).contains("签名：Developer ID Application: Example"));
    EXPECT_NE(both->findChild<QLabel*>("gearIcon"), nullptr);
    // The agent is reported as disabled, so its first entry offers to enable it; the agent without
    // a program, absent from the disabled list, offers the opposite.
    EXPECT_EQ(menuOf(both), (QStringList{"启用", "在文件管理器中显示", "—", "删除…"}));

    const QWidget* none = rowOf(view, w.agents + "none.plist");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(texts(none).contains("—"));
    EXPECT_TRUE(texts(none).contains("没有指定要运行的程序"));
    EXPECT_EQ(menuOf(none).first(), "停用");

    const QWidget* foo = rowOf(view, w.agents + "foo.plist");
    ASSERT_NE(foo, nullptr);
    EXPECT_TRUE(texts(foo).contains("属于 Foo"));
    EXPECT_NE(foo->findChild<QLabel*>("ownerIcon"), nullptr);

    EXPECT_EQ(count(view, "userSection"), "3 项");
    EXPECT_EQ(count(view, "globalSection"), "0 项");
    EXPECT_EQ(count(view, "systemSection"), "0 项");
    const QList<QWidget*> extensions = view.findChildren<QWidget*>("extensionRow");
    // One row comes from systemextensionsctl and one from /proc/modules, in that order.
    ASSERT_EQ(extensions.size(), 2);
    EXPECT_TRUE(texts(extensions[0]).contains("Gone VPN"));
    // contains() on a list matches whole strings only, so the texts are joined to find the warning
    // inside a longer label.
    EXPECT_TRUE(texts(extensions[0]).join("").contains("所属应用已经卸载"));
    EXPECT_EQ(
        texts(extensions[1]),
        (QStringList{"vboxdrv", "vboxdrv", "版本 7.0", "/lib/modules/misc/vboxdrv.ko", "已加载 · 树外模块 · 未签名"}));
    // Modules have no settings page: the card's button says so instead of opening one.
    const QPushButton* modules = view.findChild<QPushButton*>("extensionsButton");
    ASSERT_NE(modules, nullptr);
    EXPECT_FALSE(modules->isEnabled());
    EXPECT_EQ(modules->toolTip(), "内核模块没有设置页面，要用软件包管理器卸载提供它的软件包。");

    // Coming back shows the last result without a rescan.
    StartupView again(m);
    // The manager already holds items, so showing a second view must not start a load.
    again.show();
    EXPECT_FALSE(m.loading());
    // GNOME's settings have no page for what starts at login; XFCE's session settings do.
    {
        // The block ends this fake desktop before the XFCE one is set up.
        FakeDesktopSettings gnome(w.fx, "GNOME", {"gnome-control-center"});
        StartupView onGnome(m);
        for (QPushButton* b : onGnome.findChildren<QPushButton*>("settingsButton")) {
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->toolTip(), "这台电脑的桌面没有“登录时启动的应用”的设置页面。");
        }
        // The card says so too, for whoever never hovers.
        const auto* why = onGnome.findChild<QLabel*>("settingsUnavailable");
        // onGnome is never shown, so isVisible() would be false here; isVisibleTo() asks whether
        // the label would appear along with its view.
        EXPECT_TRUE(why && why->isVisibleTo(&onGnome)
                    && why->text() == "这台电脑的桌面没有“登录时启动的应用”的设置页面。");
    }
    FakeDesktopSettings xfce(w.fx, "XFCE", {"xfce4-session-settings"});
    StartupView onXfce(m);
    // Drops earlier records, since the whole list of opened panes is compared below.
    SettingsPanes::clear();
    for (QPushButton* b : onXfce.findChildren<QPushButton*>("settingsButton"))
        b->click();
    EXPECT_EQ(SettingsPanes::opened(), (QStringList{StartupView::settingsURL}));
    // The click may return before the tool has run, so its call is waited for before the text is
    // compared.
    EXPECT_TRUE(waitFor([&] { return xfce.calls().size() == 1; }));
    EXPECT_EQ(xfce.calls(), QStringList{"xfce4-session-settings "});
}

TEST(StartupView, ALabelWithLineBreaksAndEscapesStaysOnOneVisibleLine)
{
    World w;
    Fixture::writePlist(
        w.agents + "odd.plist",
        QVariantMap{{"Label", QStringLiteral("com.odd\n\x1b[2J\u202Eagent")}, {"Program", "/usr/bin/tool"}}, true);
    StartupManager m([](const QString&) { return std::nullopt; });
    StartupView view(m);
    view.show();
    ASSERT_TRUE(loaded(m));
    const QWidget* odd = rowOf(view, w.agents + "odd.plist");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(texts(odd).contains(QStringLiteral("com.odd\\n\\x1B[2J\\u202Eagent")))
        << texts(odd).join(" | ").toStdString();
}

TEST(StartupView, RemovalAsksFirstAndTheMenuFlipsTheState)
{
    World w;
    StartupManager m([](const QString&) { return std::nullopt; });
    StartupView view(m);
    view.show();
    ASSERT_TRUE(loaded(m));
    // Taken by value, so it stays usable after the removal reloads the manager's items. Without a
    // match it would be an empty item, and the alert's text check below would fail.
    const LaunchItem foo = [&] {
        for (const LaunchItem& i : m.items())
            if (i.label == "com.foo.agent")
                return i;
        return LaunchItem();
    }();

    view.askToRemove(foo);
    ASSERT_NE(view.removeAlert(), nullptr);
    EXPECT_EQ(view.removeAlert()->text(), "删除这个启动项？");
    EXPECT_TRUE(view.removeAlert()->informativeText().contains("com.foo.agent"));
    view.removeAlert()->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(view.pendingRemove(), std::nullopt);
    EXPECT_TRUE(QFile::exists(w.agents + "foo.plist"));

    // Asking again after a cancel must work. The item stays pending until one of the alert's
    // buttons is clicked.
    view.askToRemove(foo);
    EXPECT_EQ(view.pendingRemove(), foo);
    view.removeAlert()->findChild<QPushButton*>("confirmButton")->click();
    EXPECT_EQ(view.pendingRemove(), std::nullopt);
    // Checked without waiting: the move to the trash is finished when click() returns, and only
    // the reload comes later.
    EXPECT_TRUE(QFile::exists(Trash::homeTrash() + "/files/foo.plist"));
    ASSERT_TRUE(loaded(m));
    EXPECT_EQ(rowOf(view, w.agents + "foo.plist"), nullptr) << "gone after the reload";

    // "停用" on an agent runs launchctl, then the reload shows the new state.
    QWidget* none = rowOf(view, w.agents + "none.plist");
    ASSERT_NE(none, nullptr);
    // The first entry is the enable/disable toggle, and triggering it must put the manager into
    // loading at once.
    none->findChild<QToolButton*>("itemMenu")->menu()->actions().first()->trigger();
    EXPECT_TRUE(m.loading());
    ASSERT_TRUE(loaded(m));
}

TEST(StartupView, ErrorsShowUnderTheHeaderAndLoginItemsStartWithTheHint)
{
    World w;
    StartupManager m([](const QString&) { return std::nullopt; });
    StartupView view(m);
    view.show();
    ASSERT_TRUE(loaded(m));
    EXPECT_TRUE(view.findChild<QLabel*>("errorText")->isHidden());
    bool hint = false;
    for (QLabel* l : view.findChildren<QLabel*>())
        hint = hint || l->text().startsWith("点“读取”列出登录时打开的应用");
    EXPECT_TRUE(hint);

    // Points to a plist that was never written, so the removal fails and produces an error. The
    // message must begin with the path shortened to "~", not the fixture's full home path.
    LaunchItem gone;
    gone.plist = w.agents + "missing.plist";
    gone.label = "com.missing";
    m.remove(gone);
    EXPECT_FALSE(view.findChild<QLabel*>("errorText")->isHidden());
    EXPECT_TRUE(view.findChild<QLabel*>("errorText")->text().startsWith("~/Library/LaunchAgents/missing.plist："));
    ASSERT_TRUE(loaded(m));
}

TEST(StartupView, LoginItemNamesShowTheirHiddenCharacters)
{
    World w;
    // Set before the manager exists, so autostart entries are looked up in the fixture's .config.
    const EnvScope config("XDG_CONFIG_HOME", w.fx.inHome(".config").toUtf8());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "GNOME");
    // "\\n" puts a backslash and an n in the file, which the desktop entry format reads as a line
    // break. The byte sequences are UTF-8 for U+202E and U+200B, with a raw ESC between them, and
    // all four must show up as escapes in the row.
    Fixture::write(
        w.fx.inHome(".config/autostart/odd.desktop"),
        "[Desktop Entry]\nType=Application\nName=Up\\ndate\xe2\x80\xae\x1b[2Jr\xe2\x80\x8b\nExec=/usr/bin/tool\n");
    StartupManager m([](const QString&) { return std::nullopt; });
    StartupView view(m);
    view.show();
    ASSERT_TRUE(loaded(m));
    // Login items are not part of the load that show() starts; they need this call, and the row is
    // there as soon as it returns.
    m.loadLoginItems();
    const QWidget* row = view.findChild<QWidget*>("loginItemRow");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(texts(row).contains(QString::fromUtf8("Up\\ndate\\u202E\\x1B[2Jr\\u200B")))
        << texts(row).join('|').toStdString();
}
