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

// The target the user chose, as stored in the settings.
WallpaperTarget stored();

// The target pictures go to, read from the settings each time it is asked: the
// stored one, or the desktop alone where it includes the screen saver and this
// desktop has no screen-saver picture of its own (a choice made in another session
// stays stored for that one).
WallpaperTarget current();

} // namespace WallpaperTargets
