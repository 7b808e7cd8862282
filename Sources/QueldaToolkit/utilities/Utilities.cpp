#include "Utilities.h"

#include "AppLifecycle.h"
#include "ArchiveView.h"
#include "ClipboardHistory.h"
#include "ClipboardPanel.h"
#include "ClipboardView.h"
#include "Extractor.h"
#include "FileActions.h"
#include "PageRegistry.h"
#include "UtilitiesView.h"
#include "WindowSnap.h"

void registerUtilities()
{
    Extractor::shared().setReveal([](const QString& path) { FileActions::reveal(path); });
    PageRegistry::add(Page::archive, [] { return new ArchiveView(); });
    PageRegistry::add(Page::clipboard, [] { return new ClipboardView(); });
    PageRegistry::add(Page::utilities, [] { return new UtilitiesView(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::utilities, [] { WindowSnap::shared().sync(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::utilities, [] {
        // The history is made here, once the application can reach the clipboard.
        ClipboardHistory& history = ClipboardHistory::shared();
        static bool wired = false;
        if (!wired) {
            QObject::connect(&history, &ClipboardHistory::hotKeyPressed, [] { ClipboardPanel::shared().toggle(); });
            // Saves run on a worker; the last one reaches the disk before the process ends.
            AppLifecycle::addTerminationStep([] { ClipboardHistory::shared().flush(); });
            wired = true;
        }
        history.sync();
    });
}
