#pragma once

#include "WallpaperTarget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class WallpaperManager;

// Image files chosen in other programs become the wallpaper. The file manager's
// "Open With" plays the part of a services menu here: three hidden desktop entries
// (desktop, screen saver, both) start this program with an option naming the
// action, and the program hands the request to the running instance, which calls
// the matching action. Only the first image file of a request is set.
class WallpaperServices {
public:
    explicit WallpaperServices(WallpaperManager& manager)
        : m_manager(manager)
    {
    }

    void setDesktopWallpaper(const QMimeData* data) { run(data, WallpaperTarget::desktop); }
    void setScreensaverWallpaper(const QMimeData* data) { run(data, WallpaperTarget::screensaver); }
    void setBothWallpaper(const QMimeData* data) { run(data, WallpaperTarget::both); }

    // The local image files among the data's URLs, in order.
    static QList<QUrl> urls(const QMimeData* data);

    // A request as the desktop entries start the program: the option naming the
    // action, then the files. `handle` carries one out; false when the arguments are
    // no wallpaper request.
    static QString option(WallpaperTarget target);
    static bool isRequest(const QStringList& arguments);
    bool handle(const QStringList& arguments);

    // Writes the three desktop entries under ~/.local/share/applications for the
    // program at `executable`, then refreshes the desktop's list of handlers where
    // the tool for it exists. Blocks (file writes, a tool): call it from a worker.
    static bool install(const QString& executable);
    static QString entriesFolder();

private:
    void run(const QMimeData* data, WallpaperTarget target);

    WallpaperManager& m_manager;
};
