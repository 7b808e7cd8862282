#include "Utilities.h"

#include "ArchiveView.h"
#include "Extractor.h"
#include "FileActions.h"
#include "PageRegistry.h"

void registerUtilities()
{
    Extractor::shared().setReveal(&FileActions::reveal);
    PageRegistry::add(Page::archive, [] { return new ArchiveView(); });
}
