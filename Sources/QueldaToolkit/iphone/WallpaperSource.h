#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The two pictures the wallpaper card sends, as the wallpaper service gives them.
// The registration hands them in, so this subsystem never reaches into another.
struct WallpaperSource {
    // The desktop picture of the main screen, when there is one. Main thread.
    std::function<std::optional<QString>()> current;
    // Today's daily picture as a local file, fetched when needed; `done` is called
    // once on the main thread, with nothing when there is none.
    std::function<void(std::function<void(const std::optional<QString>&)> done)> todayBing;
};
