#include "FloatingPanel.h"
#include "CleanPreferences.h"
#include "Fixture.h"
#include "FloatingView.h"
#include "GioSettings.h"
#include "MonitorFeed.h"
#include "Style.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

const QString frameKey = QString::fromLatin1(FloatingPanel::frameKey);

QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// sync() follows "showFloating": one window, built once, shown and hidden again.
TEST(FloatingPanel, SyncShowsAndHidesOneWindow)
{
    Fixture fx;
    CleanPreferences clean;
    MonitorFeed feed;
    FloatingPanel floating(feed.monitor);
    floating.sync();
    EXPECT_EQ(floating.panel(), nullptr); // never wanted: never built
    Defaults::standard().set("showFloating", true);
    floating.sync();
    QWidget* window = floating.panel();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->width(), FloatingView::viewWidth);
    floating.sync(); // still wanted: the same window, to the front
    EXPECT_EQ(floating.panel(), window);
    EXPECT_EQ(floating.view()->toolTip(), "可拖动；右键可打开主窗口或关闭悬浮窗");

    // "打开主窗口" shows the monitor page.
    FakeShell shell;
    floating.setShell(&shell);
    floating.view()->openMainWindow();
    EXPECT_EQ(shell.page, Page::monitor);
    EXPECT_EQ(shell.shown, 1);

    // "关闭悬浮窗" writes false; the next sync hides the same window.
    floating.view()->closeWindow();
    EXPECT_TRUE(Defaults::standard().isBool("showFloating"));
    EXPECT_FALSE(Defaults::standard().boolValue("showFloating"));
    floating.sync();
    EXPECT_FALSE(window->isVisible());
    Defaults::standard().set("showFloating", true);
    floating.sync();
    EXPECT_EQ(floating.panel(), window);
    EXPECT_TRUE(window->isVisible());
}

// Without a saved frame the window sits 20 in from the bottom left corner (on a
// desktop that names no button layout), clear of a maximised main window's search
// field; a move is kept and a new owner puts the window back there.
TEST(FloatingPanel, FirstPlaceAndTheSavedFrame)
{
    Fixture fx;
    CleanPreferences clean;
    // A settings store without the window manager's schema.
    GioSettings::useStore(fx.base(), fx.base() + QStringLiteral("/gsettings.keyfile"));
    const auto restore = qScopeGuard([] { GioSettings::useStore({}, {}); });
    MonitorFeed feed;
    QPoint moved;
    {
        FloatingPanel floating(feed.monitor);
        floating.show();
        QWidget* window = floating.panel();
        EXPECT_EQ(window->pos(), area().bottomLeft() + QPoint(20, 1 - window->height() - 20));

        moved = window->pos() + QPoint(300, -150);
        window->move(moved);
        EXPECT_TRUE(waitFor([&] {
            return FloatingPanel::parseFrame(Defaults::standard().string(frameKey).value_or(QString()))
                == QRect(moved, window->size());
        }));
    }
    FloatingPanel again(feed.monitor);
    again.show();
    EXPECT_EQ(again.panel()->pos(), moved);
}

// The panel keeps clear of the window buttons, as the desktop's button layout
// places them, and of the main window's search field at the top left.
TEST(FloatingPanel, FirstPlaceIsAwayFromTheWindowButtons)
{
    const std::pair<const char*, bool> layouts[] = {
        {"appmenu:close", false},
        {"appmenu:minimize,maximize,close", false},
        {"close,minimize,maximize:", true},
        {"close,minimize:appmenu", true},
        {"close:close", false},
        {"", false},
        {"appmenu", false},
    };
    for (const auto& [layout, left] : layouts)
        EXPECT_EQ(FloatingPanel::buttonsOnLeft(QString::fromLatin1(layout)), left) << layout;
    const QRect screen(0, 30, 1280, 770);
    EXPECT_EQ(FloatingPanel::placement(screen, QSize(210, 100), false), QPoint(20, 30 + 770 - 100 - 20));
    EXPECT_EQ(FloatingPanel::placement(screen, QSize(210, 100), true), QPoint(1280 - 210 - 20, 50));
}

// A saved frame is read back only when it is whole and shows on a screen.
TEST(FloatingPanel, SavedFrameIsCheckedBeforeUse)
{
    const QRect a = area();
    const QString screen = QStringLiteral(" %1 %2 %3 %4").arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height());
    EXPECT_EQ(FloatingPanel::parseFrame(QStringLiteral("40 60 210 56") + screen), QRect(40, 60, 210, 56));
    EXPECT_EQ(FloatingPanel::frameText(QRect(40, 60, 210, 56), a), QStringLiteral("40 60 210 56") + screen);
    for (const char* bad : {"", "40 60", "x 60 210 56", "40 60 210 5e3", "99999999 0 210 56", "-5000 -5000 210 56"})
        EXPECT_FALSE(FloatingPanel::parseFrame(QString::fromLatin1(bad))) << bad;
}

// The figures: memory coloured by pressure (the primary colour when normal),
// "—" without a temperature, and 100% at or above the total.
TEST(FloatingPanel, FiguresAndMemoryColour)
{
    Fixture fx;
    MonitorFeed feed(quint64(1000));
    FloatingView view(feed.monitor, {});
    const QColor primary = view.palette().color(QPalette::WindowText);
    EXPECT_EQ(view.temperatureText(), "—");
    const std::pair<int, QColor> levels[] = {
        {1, primary}, {2, Style::tint(Style::Tint::orange)}, {3, primary}, {4, Style::tint(Style::Tint::red)}};
    for (const auto& [level, color] : levels) {
        feed.apply([level = level](Sampler::Snapshot& s) {
            s.pressure = level;
            s.memoryUsed = 1000;
            s.cpu = 0.426;
            s.temperature = 48.4;
            s.up = 10;
            s.down = 4096;
        });
        EXPECT_EQ(view.memoryColor(), color) << level;
    }
    EXPECT_EQ(view.memoryText(), "100%");
    EXPECT_EQ(view.cpuText(), "43%");
    EXPECT_EQ(view.temperatureText(), "48°");
    EXPECT_EQ(view.upText(), "↑ 10 B/s");
    EXPECT_EQ(view.downText(), "↓ 4.0 KB/s");
}
