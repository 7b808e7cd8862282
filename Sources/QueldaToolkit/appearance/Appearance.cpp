#include "Appearance.h"

#include "AppLifecycle.h"
#include "AppearanceView.h"
#include "PageRegistry.h"
#include "Pools.h"
#include "WallpaperManager.h"
#include "WallpaperServices.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

WallpaperServices& services()
{
    static WallpaperServices instance(WallpaperManager::shared());
    return instance;
}

} // namespace

void registerAppearance()
{
    PageRegistry::add(Page::appearance, [] { return new AppearanceView(WallpaperManager::shared()); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::wallpaper, [] { WallpaperManager::shared().sync(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::servicesMenu, [] {
        services();
        // The entries name this program where it runs now, so a moved program
        // still answers "Open With".
        const QString executable = QCoreApplication::applicationFilePath();
        Pools::tasks().start([executable] { WallpaperServices::install(executable); });
    });
}

bool isWallpaperRequest(const QStringList& arguments)
{
    return WallpaperServices::isRequest(arguments);
}

bool handleWallpaperRequest(const QStringList& arguments)
{
    return services().handle(arguments);
}
