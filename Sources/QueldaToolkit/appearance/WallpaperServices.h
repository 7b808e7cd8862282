#pragma once

#include "WallpaperTarget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class WallpaperManager;

// Image files chosen in other programs become the wallpaper. The file managers'
// own menus of actions on selected files play the part of a services menu here:
// Nautilus's scripts, Dolphin's service menus and Thunar's custom actions start
// this program with an option naming the action (desktop, screen saver, both), and
// the program hands the request to the running instance, which calls the matching
// action. Only the first image file of a request is set. Nothing is written where
// the desktop picks the program that opens a file type: opening a picture opens
// it in the image viewer as before.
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

    // The file managers an action is written for.
    struct FileManagers {
        bool nautilus = false;
        bool dolphin = false;
        bool thunar = false;
        // Those whose programs are on the search path.
        static FileManagers installed();
    };
    // The actions this desktop can carry out: all three where it has a screen-saver
    // picture of its own, else the desktop's alone.
    static QList<WallpaperTarget> targetsHere();

    // Writes the actions of `targets` for the program at `executable` into each
    // file manager's place, and takes ours away from the places of file managers
    // not given (and the MIME handlers of earlier versions, which made pictures
    // open as wallpaper). A Dolphin service menu names the program in TryExec, so
    // it leaves the menu with the program. The user's own Thunar actions are kept
    // byte for byte. False when something could not be written. Blocks (file
    // writes, a tool): call it from a worker.
    static bool install(const QString& executable, const FileManagers& managers, const QList<WallpaperTarget>& targets);
    // The same for the file managers installed and the targets of this desktop.
    static bool install(const QString& executable);
    // Takes away everything `install` writes: what the setting's switching off does.
    static bool uninstall();

    // Where each file manager keeps them: Nautilus's scripts folder (one script an
    // action, named by its title), Dolphin's service menu, Thunar's custom actions.
    static QString nautilusFolder();
    static QString dolphinFile();
    static QString thunarFile();
    // The user default that switches the actions on (absent: on).
    static constexpr auto settingKey = "wallpaperFileActions";

private:
    void run(const QMimeData* data, WallpaperTarget target);

    WallpaperManager& m_manager;
};
