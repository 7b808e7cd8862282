#pragma once

#include "Page.h"
#include "ScanModel.h"

class Prefs;

// The one place that decides what the model of each cleaning page scans. The
// applications and junk scanners read no settings: the shared state gives them to
// their models when it creates them. The pages whose scans read the settings
// (data of removed applications, screenshots, duplicates, developer files) bind
// their model's scanner to the settings of that moment just before each scan, so
// edits made while a scan runs count from the next one.
namespace Scanners {

// The scanner of the page's model for the settings as they are now; one that
// finds nothing for a page that has none here.
ScanModel::Scanner forPage(Page page, const Prefs& prefs);

// How the page's groups are titled again after a move to the Trash; none for a
// page whose group titles hold no figures.
ScanModel::Retitle retitleFor(Page page);

// Whether the page's scans read the settings.
bool readsSettings(Page page);

} // namespace Scanners
