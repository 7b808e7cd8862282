#pragma once

#include <QString>

#include <functional>
#include <optional>

// The pictures of this computer the theme tab offers a phone as its wallpaper, as
// the wallpaper service knows them. The Android page is given them when it is
// registered, so it needs nothing of that service's own.
struct DesktopWallpapers {
    // The desktop picture of the main screen; nothing when there is none.
    std::function<std::optional<QString>()> current;
    // Today's daily online image as a local file, fetched first when needed. `done`
    // runs on the main thread, perhaps before this returns, with nothing when no
    // image could be had.
    using Done = std::function<void(std::optional<QString> path)>;
    std::function<void(Done done)> todayBing;

    // No desktop picture and no daily image: what a build without the wallpaper
    // service can truthfully say.
    static DesktopWallpapers none()
    {
        return {[] { return std::optional<QString>(); }, [](Done done) { done(std::nullopt); }};
    }
};
