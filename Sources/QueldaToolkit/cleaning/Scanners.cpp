/*
 * Maps a cleaning page to the callables its scan model runs, holding no state of its own.
 */
#include "Scanners.h"

#include "AppScanner.h"
#include "DevScanner.h"
#include "DuplicateScanner.h"
#include "InvalidScanner.h"
#include "JunkScanner.h"
#include "Prefs.h"
#include "ScreenshotScanner.h"

namespace Scanners {

ScanModel::Scanner forPage(Page page, const Prefs& prefs)
{
    switch (page) {
    case Page::apps: return &AppScanner::scan;
    case Page::junk: return &JunkScanner::scan;
    case Page::invalid:
        // The init-capture reads the setting now and stores it in the lambda, so the scanner keeps
        // no reference to prefs and later edits cannot reach it.
        return [roots = prefs.invalidRoots()](const ScanModel::Reporter& report) {
            return InvalidScanner::scan(roots, report);
        };
    case Page::shots:
        return [days = prefs.shotDays()](const ScanModel::Reporter& report) {
            return ScreenshotScanner::scan(days, report);
        };
    case Page::dups:
        return [roots = prefs.dupRoots(), minSize = prefs.dupMinSize()](const ScanModel::Reporter& report) {
            return DuplicateScanner::scan(roots, minSize, report);
        };
    case Page::dev:
        return
            [roots = prefs.devRoots()](const ScanModel::Reporter& report) { return DevScanner::scan(roots, report); };
    // Still a callable scanner, so running it yields an empty list; retitleFor instead returns a
    // default-constructed Retitle for pages without one.
    default: return [](const ScanModel::Reporter&) { return QList<CleanItem>(); };
    }
}

ScanModel::Retitle retitleFor(Page page)
{
    return page == Page::dups ? ScanModel::Retitle(&DuplicateScanner::retitle) : ScanModel::Retitle();
}

bool readsSettings(Page page)
{
    // Must name the same pages as the cases in forPage that capture from prefs.
    return page == Page::invalid || page == Page::shots || page == Page::dups || page == Page::dev;
}

} // namespace Scanners
