#pragma once

class Prefs;
class ScanModel;

namespace CleaningPages {

// The scan models the cleaning pages show, one per page, owned by the
// application's shared state.
struct Models {
    ScanModel& apps;
    ScanModel& junk;
    ScanModel& invalid;
    ScanModel& shots;
    ScanModel& dups;
    ScanModel& dev;
    ScanModel& similar;
};

} // namespace CleaningPages

// Registers the cleaning pages, each over its model and the scan settings.
void registerCleaningPages(const CleaningPages::Models& models, Prefs& prefs);
