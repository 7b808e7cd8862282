#pragma once

#include "DesktopWallpapers.h"

// Registers the Android page; its manager is created on first use and its
// discovery runs only while the page is on screen. The theme tab offers the phone
// the computer's `wallpapers`.
void registerAndroid(DesktopWallpapers wallpapers);
