#include "AppLifecycle.h"

#include <QStringList>

#include <gtest/gtest.h>

// Start-up steps run phase by phase in the delegate's order, whatever order the
// subsystems registered in; within a phase, in registration order.
TEST(AppLifecycle, StepsRunInTheDelegatesOrder)
{
    using P = AppLifecycle::Phase;
    AppLifecycle::clear();
    QStringList ran;
    AppLifecycle::addStartupStep(P::updater, [&] { ran << "updater"; });
    AppLifecycle::addStartupStep(P::battery, [&] { ran << "battery"; });
    AppLifecycle::addStartupStep(P::systemMonitor, [&] { ran << "monitor"; });
    AppLifecycle::addStartupStep(P::battery, [&] { ran << "battery 2"; });
    AppLifecycle::addTerminationStep([&] { ran << "end 1"; });
    AppLifecycle::addTerminationStep([&] { ran << "end 2"; });

    for (P phase : AppLifecycle::phases)
        AppLifecycle::runStartup(phase);
    EXPECT_EQ(ran, (QStringList{"monitor", "battery", "battery 2", "updater"}));
    ran.clear();
    AppLifecycle::runTermination();
    EXPECT_EQ(ran, (QStringList{"end 1", "end 2"}));

    AppLifecycle::clear();
    ran.clear();
    AppLifecycle::runStartup(P::battery);
    AppLifecycle::runTermination();
    EXPECT_TRUE(ran.isEmpty());
}
