#pragma once

#include "WallpaperSource.h"

// Registers the iPhone page over the shared manager; the wallpaper card sends the
// pictures `wallpapers` gives.
void registerIPhone(WallpaperSource wallpapers);
