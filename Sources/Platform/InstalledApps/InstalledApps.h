#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The applications this machine has installed besides application bundles, as
// the desktop knows them:
//  - Flatpak applications of the user's and the system-wide installation
//    (`flatpak list`), each at its deployment folder;
//  - AppImages in ~/Applications and ~/.local/bin (by name or by the AppImage mark
//    in the file's header), with the user's desktop entries that start them;
//  - programs installed into the home folder: a desktop entry of the user's whose
//    program lies in the home folder;
//  - Debian packages that ship a desktop entry of the menu, with dpkg's name,
//    version and size. Packages that belong to the system (Priority required or
//    important, Essential, or named by an installed metapackage or task, the
//    desktop's own core) are left out.
// What the tools and files say is outside data: bounded, checked, and a line or
// entry that does not parse is left out. Any thread; blocks while the tools run.
namespace InstalledApps {

struct App {
    enum class Kind { flatpak, appImage, home, package };
    Kind kind = Kind::home;
    // The application's identity on disk: a Flatpak's deployment folder, the
    // AppImage, the home install's folder (or its program when that lies directly
    // in a shared folder such as ~/.local/bin), a package's desktop entry.
    QString path;
    QString id;      // the desktop entry's id, or the Flatpak application id
    QString ref;     // Flatpak: "app/<id>/<arch>/<branch>"; package: its name
    QString name;    // in the interface language
    QString version; // may be empty
    QString program; // the program file its entry starts; empty for Flatpak
    // The user's own desktop entries that start it, removed with it.
    QStringList entries;
    std::optional<qint64> size; // when its manager knows it (dpkg), else measured
    std::optional<QDateTime> lastUsed;
    bool systemWide = false; // a system-wide Flatpak, or a package
    bool running = false;
    // Installed packages that need this one: removing it would remove them too.
    QStringList neededBy;
};

// `ownIdentifier` (lower case) names the caller: its own desktop entries (that id,
// or one beginning with it and ".") are no application to list.
QList<App> list(const QString& ownIdentifier = {});

// The desktop's record of when it last showed each application (GNOME Shell's
// application_state): desktop-file id ("org.gnome.Maps.desktop") → time.
QHash<QString, QDateTime> lastSeen();

// The installed Flatpak applications whose deployment folder is there, the user's first.
struct FlatpakApp {
    QString id;
    QString name;
    QString version;
    QString branch;
    QString arch;
    bool user = false; // the user's installation, else the default system-wide one
    QString ref() const;
};
QList<FlatpakApp> flatpakApps();
// The application ids of the running Flatpak sandboxes.
QSet<QString> runningFlatpaks();
// The installations' folders: $FLATPAK_USER_DIR or $XDG_DATA_HOME/flatpak, and
// $FLATPAK_SYSTEM_DIR or /var/lib/flatpak (under the system root).
QString userInstallation();
QString systemInstallation();
// Where an application is deployed: <installation>/app/<id>/<arch>/<branch>.
QString deployment(const FlatpakApp& app);

// A Flatpak application id: three or more parts of letters, digits, "_" and "-"
// (not starting with a digit) joined by ".".
bool isFlatpakId(const QString& id);
// A ref of an application: "app/<id>/<arch>/<branch>".
bool isFlatpakRef(const QString& ref);

// True for an AppImage: a regular file named "*.AppImage" (any case) or an ELF
// file with the AppImage mark ("AI" and the type 1 or 2 at byte 8).
bool isAppImage(const QString& path);

} // namespace InstalledApps
