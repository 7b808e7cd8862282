/*
 * Registers the application's subsystems against a fresh AppState and checks the links this makes
 * between them: a snapshot applied to the shared monitor has to come out at the smart alerts'
 * poster, and the one registered menu-bar section has to build a panel holding other subsystems'
 * widgets. The fixture and the state have to exist before registerSubsystems runs, and the shared
 * objects are used only after it.
 */
#include "Subsystems.h"
#include "AppState.h"
#include "Fixture.h"
#include "KeepAwake.h"
#include "MenuPanel.h"
#include "Registered.h"
#include "SmartAlerts.h"
#include "SystemMonitor.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

// As composed by the application, the smart alerts judge every reading the live
// monitor publishes.
TEST(Subsystems, SmartAlertsJudgeEveryReadingOfTheMonitor)
{
    Fixture fx;
    AppState state([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(0); });
    Registered none{};
    registerSubsystems(state);
    QList<SmartAlerts::Kind> sent;
    SmartAlerts::shared().setPoster([&](SmartAlerts::Kind kind, const QString&) { sent << kind; });

    // One million bytes free of 500 billion is 0.0002 percent. Comparing the whole list also
    // catches a second alert or one of another kind.
    Sampler::Snapshot nearlyFull;
    nearlyFull.diskFree = 1'000'000;
    nearlyFull.diskTotal = 500'000'000'000;
    nearlyFull.diskKnown = true;
    SystemMonitor::shared().apply(nearlyFull);
    EXPECT_EQ(sent, QList<SmartAlerts::Kind>{SmartAlerts::Kind::disk});
    // The poster writes to `sent` by reference, so it is taken out before that list goes away.
    SmartAlerts::shared().setPoster({});
}

// The menu-bar item's panel is the monitor's, with keep-awake and the launcher
// button in their places.
TEST(Subsystems, MenuPanelWithTheServicesOfOtherSubsystems)
{
    Fixture fx;
    AppState state([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(0); });
    Registered none{};
    registerSubsystems(state);
    ASSERT_EQ(MenuBarSections::all().size(), 1u);
    std::unique_ptr<QWidget> panel(MenuBarSections::all().front()());
    ASSERT_TRUE(qobject_cast<MenuPanel*>(panel.get()));
    EXPECT_FALSE(panel->findChild<QWidget*>("keepAwake")->isHidden());
    EXPECT_EQ(panel->findChild<QLabel*>("keepAwakeStatus")->text(),
              KeepAwake::shared().active() ? QStringLiteral("一直保持唤醒") : QStringLiteral("防休眠"));
    bool launcher = false;
    for (const QToolButton* b : panel->findChildren<QToolButton*>())
        launcher = launcher || b->toolTip() == u"启动器";
    EXPECT_TRUE(launcher);
}
