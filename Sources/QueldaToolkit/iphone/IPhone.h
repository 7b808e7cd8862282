#pragma once

#include "DesktopWallpapers.h"

// Registers the iPhone page over the shared manager; the wallpaper card sends the
// pictures `wallpapers` gives.
void registerIPhone(DesktopWallpapers wallpapers);
