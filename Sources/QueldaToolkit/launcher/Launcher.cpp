/*
 * Hooks the launcher into the application: a page factory builds the view on the shared model, and
 * a start-up step hands showApps to the panel before starting the model.
 */
#include "Launcher.h"

#include "AppLifecycle.h"
#include "LauncherView.h"
#include "Launchpad.h"
#include "LaunchpadPanel.h"
#include "PageRegistry.h"

#include <QCoreApplication>

void registerLauncher(std::function<void()> showApps)
{
    PageRegistry::add(Page::launcher,
                      [] { return new LauncherView(Launchpad::shared(), [] { LaunchpadPanel::shared().show(); }); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::launcher, [showApps = std::move(showApps)] {
        LaunchpadPanel::shared().setShowApps(showApps);
        Launchpad::shared().start(QCoreApplication::arguments());
    });
}
