/*
 * Gives the page registry one builder for each page. A view is created, and its shared model
 * fetched, only when its builder is called, not during registration.
 */
#include "Security.h"

#include "NetworkTools.h"
#include "NetworkToolsView.h"
#include "PageRegistry.h"
#include "SecurityCenter.h"
#include "SecurityView.h"
#include "SpeedTest.h"
#include "StartupManager.h"
#include "StartupView.h"

void registerSecurity()
{
    PageRegistry::add(Page::security, [] { return new SecurityView(SecurityCenter::shared()); });
    PageRegistry::add(Page::network, [] { return new NetworkToolsView(NetworkTools::shared(), SpeedTest::shared()); });
    PageRegistry::add(Page::startup, [] { return new StartupView(StartupManager::shared()); });
}
