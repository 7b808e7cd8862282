#pragma once

#include <QList>

// Where a chosen picture goes. The raw values are what the setting
// "wallpaperTarget" stores.
enum class WallpaperTarget { desktop = 0, screensaver = 1, both = 2 };

namespace WallpaperTargets {

// Every target, in the order the page offers them.
inline const QList<WallpaperTarget> all = {WallpaperTarget::desktop, WallpaperTarget::screensaver,
                                           WallpaperTarget::both};

// The stored raw value as a target: anything but 1 and 2 is the desktop.
inline WallpaperTarget fromRaw(qint64 raw)
{
    return raw == 2 ? WallpaperTarget::both : raw == 1 ? WallpaperTarget::screensaver : WallpaperTarget::desktop;
}

// The target the user chose, read from the settings each time it is asked.
WallpaperTarget current();

} // namespace WallpaperTargets
