#include "Appearance.h"

#include "AppLifecycle.h"
#include "WallpaperManager.h"

void registerAppearance()
{
    AppLifecycle::addStartupStep(AppLifecycle::Phase::wallpaper, [] { WallpaperManager::shared().sync(); });
}
