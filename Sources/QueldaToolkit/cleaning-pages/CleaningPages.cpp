#include "CleaningPages.h"

#include "AppState.h"
#include "AppsView.h"
#include "DevCleanView.h"
#include "DevCommands.h"
#include "DuplicatesView.h"
#include "InvalidView.h"
#include "JunkView.h"
#include "PageRegistry.h"
#include "ScreenshotsView.h"

namespace CleaningPages {

void registerPages()
{
    PageRegistry::add(Page::apps, [](AppState& s) { return new AppsView(s.apps(), s.prefs()); });
    PageRegistry::add(Page::junk, [](AppState& s) { return new JunkView(s.junk()); });
    PageRegistry::add(Page::invalid, [](AppState& s) { return new InvalidView(s.invalid(), s.prefs()); });
    PageRegistry::add(Page::shots, [](AppState& s) { return new ScreenshotsView(s.shots(), s.prefs()); });
    PageRegistry::add(Page::dups, [](AppState& s) { return new DuplicatesView(s.dups(), s.prefs()); });
    PageRegistry::add(Page::dev, [](AppState& s) { return new DevCleanView(s.dev(), s.prefs(), DevCommands::shared()); });
}

} // namespace CleaningPages
