/*
 * Gives the page registry a factory that builds a new IPhoneView on each call, holding its own
 * copy of `wallpapers`.
 */
#include "IPhone.h"

#include "IPhoneManager.h"
#include "IPhoneView.h"
#include "PageRegistry.h"

void registerIPhone(DesktopWallpapers wallpapers)
{
    PageRegistry::add(Page::iphone, [wallpapers] { return new IPhoneView(IPhoneManager::shared(), wallpapers); });
}
