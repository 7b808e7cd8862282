/*
 * Registers a factory for each cleaning page, which builds the view over its model: ListPage for
 * five of them, own views for the developer and similar-photos pages.
 */
#include "CleaningPages.h"

#include "DevCleanView.h"
#include "DevCommands.h"
#include "ListPage.h"
#include "PageRegistry.h"
#include "PhotoLibrarySimilar.h"
#include "SimilarPhotosView.h"

void registerCleaningPages(const CleaningPages::Models& models, Prefs& prefs)
{
    // The factories capture this copy, not the caller's struct; its members are still references,
    // so the models must outlive the factories.
    const CleaningPages::Models m = models;
    const auto listPage = [&prefs](Page page, ScanModel& model) {
        PageRegistry::add(page, [page, &model, &prefs] { return new ListPage(page, model, prefs); });
    };
    listPage(Page::apps, m.apps);
    listPage(Page::junk, m.junk);
    listPage(Page::invalid, m.invalid);
    listPage(Page::shots, m.shots);
    listPage(Page::dups, m.dups);
    PageRegistry::add(Page::dev, [m, &prefs] { return new DevCleanView(m.dev, prefs, DevCommands::shared()); });
    PageRegistry::add(Page::similar,
                      [m, &prefs] { return new SimilarPhotosView(m.similar, prefs, PhotoLibrarySimilar::shared()); });
}
