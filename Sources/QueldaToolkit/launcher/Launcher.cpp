#include "Launcher.h"

#include "AppLifecycle.h"
#include "Launchpad.h"
#include "LaunchpadPanel.h"

#include <QCoreApplication>

void registerLauncher(std::function<void()> showApps)
{
    AppLifecycle::addStartupStep(AppLifecycle::Phase::launcher, [showApps = std::move(showApps)] {
        LaunchpadPanel::shared().setShowApps(showApps);
        Launchpad::shared().start(QCoreApplication::arguments());
    });
}
