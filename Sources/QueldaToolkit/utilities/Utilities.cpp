#include "Utilities.h"

#include "AppLifecycle.h"
#include "ArchiveView.h"
#include "ClipboardHistory.h"
#include "Extractor.h"
#include "FileActions.h"
#include "PageRegistry.h"
#include "UtilitiesView.h"
#include "WindowSnap.h"

void registerUtilities()
{
    Extractor::shared().setReveal(&FileActions::reveal);
    PageRegistry::add(Page::archive, [] { return new ArchiveView(); });
    PageRegistry::add(Page::utilities, [] { return new UtilitiesView(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::utilities, [] { WindowSnap::shared().sync(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::utilities, [] { ClipboardHistory::shared().sync(); });
}
