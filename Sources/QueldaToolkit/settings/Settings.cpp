#include "Settings.h"

#include "AppLifecycle.h"
#include "PageRegistry.h"
#include "SettingsView.h"
#include "Updater.h"

void registerSettings()
{
    PageRegistry::add(Page::settings, [] { return new SettingsView(); });
    // Making sure the updater exists starts the update framework when the bundle
    // names a feed.
    AppLifecycle::addStartupStep(AppLifecycle::Phase::updater, [] { Updater::shared(); });
}
