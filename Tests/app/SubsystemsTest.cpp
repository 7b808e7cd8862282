#include "AppState.h"
#include "Fixture.h"
#include "Registered.h"
#include "SmartAlerts.h"
#include "Subsystems.h"
#include "SystemMonitor.h"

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

    Sampler::Snapshot nearlyFull;
    nearlyFull.diskFree = 1'000'000;
    nearlyFull.diskTotal = 500'000'000'000;
    nearlyFull.diskKnown = true;
    SystemMonitor::shared().apply(nearlyFull);
    EXPECT_EQ(sent, QList<SmartAlerts::Kind>{SmartAlerts::Kind::disk});
    SmartAlerts::shared().setPoster({});
}
