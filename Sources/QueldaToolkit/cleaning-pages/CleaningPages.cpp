#include "CleaningPages.h"

#include "AppsView.h"
#include "DevCleanView.h"
#include "DevCommands.h"
#include "DuplicatesView.h"
#include "InvalidView.h"
#include "JunkView.h"
#include "PageRegistry.h"
#include "ScreenshotsView.h"

void registerCleaningPages(const CleaningPages::Models& models, Prefs& prefs)
{
    const CleaningPages::Models m = models;
    PageRegistry::add(Page::apps, [m, &prefs] { return new AppsView(m.apps, prefs); });
    PageRegistry::add(Page::junk, [m] { return new JunkView(m.junk); });
    PageRegistry::add(Page::invalid, [m, &prefs] { return new InvalidView(m.invalid, prefs); });
    PageRegistry::add(Page::shots, [m, &prefs] { return new ScreenshotsView(m.shots, prefs); });
    PageRegistry::add(Page::dups, [m, &prefs] { return new DuplicatesView(m.dups, prefs); });
    PageRegistry::add(Page::dev, [m, &prefs] { return new DevCleanView(m.dev, prefs, DevCommands::shared()); });
}
