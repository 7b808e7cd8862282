/*
 * Hands the registry a factory that keeps the wallpapers and gives them to each view.
 */
#include "Android.h"

#include "AndroidManager.h"
#include "AndroidView.h"
#include "PageRegistry.h"

void registerAndroid(DesktopWallpapers wallpapers)
{
    PageRegistry::add(Page::android, [wallpapers = std::move(wallpapers)] {
        return new AndroidView(AndroidManager::shared(), wallpapers);
    });
}
