// The leftover search of the uninstaller: what an application keeps in the Library
// folders, under its identifiers, its names and its executable's name.
#include "AppScanner.h"

#include "ExternalAppData.h"
#include "FS.h"
#include "FolderList.h"
#include "Roots.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace AppScanner {

namespace {

// Relative to the user's Library and searched by identifier only. A match is always a direct entry
// of the folder, which is why nested places such as Preferences/ByHost need a line of their own
// beside their parent.
const QStringList userKeyFolders = {
    QStringLiteral("Application Support"),
    QStringLiteral("Caches"),
    QStringLiteral("Containers"),
    QStringLiteral("HTTPStorages"),
    QStringLiteral("WebKit"),
    QStringLiteral("Logs"),
    QStringLiteral("Application Scripts"),
    QStringLiteral("Saved Application State"),
    QStringLiteral("Preferences"),
    QStringLiteral("Preferences/ByHost"),
    QStringLiteral("Cookies"),
    QStringLiteral("LaunchAgents"),
    QStringLiteral("Application Support/FileProvider"),
    QStringLiteral("Caches/CloudKit"),
};
// Searched by the application's names, which are far less distinctive than identifiers, so the
// list is shorter and an entry must carry the whole name.
const QStringList userNameFolders = {QStringLiteral("Application Support"), QStringLiteral("Caches"),
                                     QStringLiteral("Logs")};
// Relative to the system-wide Library and searched by identifier. Lookups by name there are
// written out in leftovers().
const QStringList systemKeyFolders = {
    QStringLiteral("LaunchDaemons"), QStringLiteral("LaunchAgents"),        QStringLiteral("PrivilegedHelperTools"),
    QStringLiteral("Preferences"),   QStringLiteral("Application Support"), QStringLiteral("Caches"),
    QStringLiteral("Logs"),
};

// The system's own entries are never another application's leftovers, whatever
// helper identifier an application declares.
bool isSystemEntry(const QString& name)
{
    // Lower-casing also catches "Com.Apple.Foo". The final dot belongs to the test:
    // "com.applesauce.app" is not a system entry.
    return name.toLower().startsWith(QLatin1String("com.apple."));
}

// Counts characters as a reader sees them, so a letter followed by a combining accent is one
// although it takes two QChars. The finder starts at 0 and reports each later boundary, then -1:
// "abc" gives 3, 4 and more would follow for longer text, and an empty text gives 0.
int perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Entries of the folder named exactly like a key, or like a key followed by ".".
void addPrefixed(QStringList& out, const QString& folder, const QStringList& keys)
{
    for (const QString& name : FolderList::names(folder)) {
        if (isSystemEntry(name))
            continue;
        for (const QString& key : keys) {
            // The character after the key has to be a dot, so "com.foo.app" takes
            // "com.foo.app.plist" but leaves "com.foo.apple" alone. The size test comes first
            // because at() must not be asked for an index past the end.
            if (name == key || (name.startsWith(key) && name.size() > key.size() && name.at(key.size()) == u'.')) {
                out.append(folder + u'/' + name);
                // One matching key is enough; going on would add the entry again when a helper's
                // identifier extends the application's own.
                break;
            }
        }
    }
}

// Asks for one exact name instead of listing the folder. The path keeps the spelling that was
// asked for, which on a case-insensitive volume can differ from the one on disk. Nothing is added
// when no child path can be formed.
void addIfExists(QStringList& out, const QString& folder, const QString& name)
{
    const auto path = FolderList::child(folder, name);
    if (path && FS::exists(*path))
        out.append(*path);
}

// The prefix is compared as it stands, so the caller has to end it with a separator; a bare "Foo"
// would also take the files of "Foobar".
void addWithPrefix(QStringList& out, const QString& folder, const QString& prefix)
{
    for (const QString& name : FolderList::names(folder))
        if (name.startsWith(prefix))
            out.append(folder + u'/' + name);
}

} // namespace

// Names that homeLeftovers() must never report from the data folders or as a dot-entry of the home
// folder. It looks them up in lower case and, for dot-entries, without the leading dot, so "ssh"
// covers "~/.ssh". A new entry has to be written that way too, or it will never match.
const QSet<QString>& sharedDataNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        // The desktop's own folders and files of the data folders, the settings and
        // caches of its libraries and services, and the dot-folders that hold keys,
        // credentials or the data folders themselves; and this application's own.
        for (const char* n : {"applications",
                              "autostart",
                              "icons",
                              "fonts",
                              "themes",
                              "mime",
                              "trash",
                              "keyrings",
                              "sounds",
                              "backgrounds",
                              "sessions",
                              "menus",
                              "desktop-directories",
                              "environment.d",
                              "systemd",
                              "dbus-1",
                              "dconf",
                              "gtk-2.0",
                              "gtk-3.0",
                              "gtk-4.0",
                              "fontconfig",
                              "thumbnails",
                              "recently-used.xbel",
                              "user-dirs.dirs",
                              "user-dirs.locale",
                              "mimeapps.list",
                              "flatpak",
                              "xdg-desktop-portal",
                              "gvfs-metadata",
                              "pulse",
                              "pipewire",
                              "wireplumber",
                              "mesa_shader_cache",
                              "mesa_shader_cache_db",
                              "nvidia",
                              "gnome-shell",
                              "gnome-session",
                              "gnome-settings-daemon",
                              "evolution",
                              "goa-1.0",
                              "tracker",
                              "tracker3",
                              "ibus",
                              "fcitx",
                              "fcitx5",
                              "qtproject",
                              "trolltech",
                              "kdedefaults",
                              "plasma-workspace",
                              "xfce4",
                              "lxsession",
                              "vulkan",
                              "color",
                              "icc",
                              "local",
                              "config",
                              "cache",
                              "var",
                              "ssh",
                              "gnupg",
                              "pki",
                              "dbus",
                              "gnome",
                              "gnome2",
                              "password-store",
                              "aws",
                              "kube",
                              "docker",
                              "azure",
                              "netrc",
                              "quelda-toolkit",
                              "queldatoolkit",
                              "com.quelda.toolkit"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

// The config, cache, data and state folders, in that order. A variable counts only when it holds
// an absolute path; unset, empty or relative, it gives way to the default under the home folder.
// Two variables may name the same folder, and leftovers() drops the repeats that follow from it.
QStringList dataFolders()
{
    QStringList folders;
    for (const auto& [variable, fallback] :
         {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_CACHE_HOME", ".cache"},
          std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_STATE_HOME", ".local/state"}}) {
        const QString set = qEnvironmentVariable(variable);
        folders.append(set.startsWith(u'/') ? set : FS::home() + u'/' + QLatin1String(fallback));
    }
    return folders;
}

// Holds one folder per application, named by its identifier, so homeLeftovers() looks up whole
// keys here and does no prefix matching.
QString flatpakDataFolder()
{
    return FS::home() + QStringLiteral("/.var/app");
}

// Searches three places: the data folders by key and by name, the Flatpak data folder by key, and
// the home folder's dot-entries by name. The caller passes keys and names it has already filtered;
// only the executable's name is checked here.
QStringList homeLeftovers(const QStringList& keys, const QStringList& names, const std::optional<QString>& executable)
{
    QStringList plain = names;
    if (executable && executable->size() > 2 && FolderList::isSafeName(*executable))
        plain.append(*executable);
    // Whole names only, but in any case, since programs often write their folder in lower case:
    // "Foo" finds "foo" and not "foobar".
    const auto namedLike = [&plain](const QString& name) {
        return std::any_of(plain.cbegin(), plain.cend(),
                           [&name](const QString& n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
    };
    const auto shared = [](const QString& name) { return sharedDataNames().contains(name.toLower()); };

    QStringList found;
    for (const QString& folder : dataFolders()) {
        for (const QString& name : FolderList::names(folder, false)) {
            // Tested before both matches, so an application called "Fonts" or "Docker" cannot
            // claim the folder that others share.
            if (shared(name))
                continue;
            const bool byKey = std::any_of(keys.cbegin(), keys.cend(), [&name](const QString& key) {
                return name == key || (name.startsWith(key) && name.size() > key.size() && name.at(key.size()) == u'.');
            });
            if (byKey || namedLike(name))
                found.append(folder + u'/' + name);
        }
    }
    for (const QString& key : keys)
        addIfExists(found, flatpakDataFolder(), key);
    for (const QString& name : FolderList::names(FS::home())) {
        // A lone dot is excluded by its size, and the rest is compared without its dot: "Foo"
        // finds "~/.foo". Keys play no part here.
        if (name.size() > 1 && name.startsWith(u'.') && !shared(name.mid(1)) && namedLike(name.mid(1)))
            found.append(FS::home() + u'/' + name);
    }
    return found;
}

// Requires at least three non-empty parts and no slash or null character: "com.foo.app" passes,
// "com.foo" and "com..app" do not. A shorter key would be too broad for the prefix match, where
// "com.foo" would take "com.foo.other" from another application of the same maker.
bool isIdentifierShaped(const QString& key)
{
    if (key.contains(u'/') || key.contains(QChar(u'\0')))
        return false;
    const QStringList parts = key.split(u'.');
    if (parts.size() < 3)
        return false;
    for (const QString& p : parts)
        if (p.isEmpty())
            return false;
    return true;
}

// Folders directly under the system Library that an application's name must not select.
// leftovers() compares them exactly, case included, and only for that one lookup; an application
// named "Updates" is still searched for inside Application Support and Logs.
const QSet<QString>& systemLibraryNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* n : {"Apple",
                              "Application Support",
                              "Audio",
                              "Bluetooth",
                              "Caches",
                              "ColorPickers",
                              "ColorSync",
                              "Components",
                              "Compositions",
                              "Contextual Menu Items",
                              "CoreMediaIO",
                              "Developer",
                              "DirectoryServices",
                              "Documentation",
                              "DriverExtensions",
                              "Extensions",
                              "Filesystems",
                              "Fonts",
                              "Frameworks",
                              "GPUBundles",
                              "Graphics",
                              "Image Capture",
                              "Input Methods",
                              "Internet Plug-Ins",
                              "Java",
                              "KernelCollections",
                              "Keyboard Layouts",
                              "Keychains",
                              "LaunchAgents",
                              "LaunchDaemons",
                              "Logs",
                              "Managed Preferences",
                              "Modem Scripts",
                              "OSAnalytics",
                              "OpenDirectory",
                              "Perl",
                              "PreferencePanes",
                              "Preferences",
                              "Printers",
                              "PrivilegedHelperTools",
                              "Python",
                              "QuickLook",
                              "Receipts",
                              "Ruby",
                              "Sandbox",
                              "Screen Savers",
                              "Scripts",
                              "Security",
                              "Speech",
                              "Spotlight",
                              "StagedDriverExtensions",
                              "StagedExtensions",
                              "SystemExtensions",
                              "SystemMigration",
                              "Updates",
                              "User Pictures",
                              "Video",
                              "WebServer",
                              "Widgets"})
            s.insert(QString::fromUtf8(n));
        return s;
    }();
    return names;
}

// Only collects paths and removes nothing. Every search appends to one list, user Library first,
// then the system Library, then the external and home data, and the repeats are taken out at the
// end.
QStringList leftovers(const QString& bundleID, const QStringList& names, const std::optional<QString>& executable,
                      const QStringList& helpers)
{
    QStringList keys;
    // The application's own identifier passes the same test as its helpers'. If none is left, the
    // searches by key find nothing and only names and the executable count.
    for (const QString& k : QStringList{bundleID} + helpers)
        if (isIdentifierShaped(k) && !isSystemEntry(k))
            keys.append(k);

    QStringList searchNames;
    // Names of one or two perceived characters are dropped, as they would match unrelated folders
    // too easily.
    for (const QString& n : names)
        if (FolderList::isSafeName(n) && perceivedLength(n) > 2 && !searchNames.contains(n))
            searchNames.append(n);

    const QString userLibrary = FS::home() + QStringLiteral("/Library");
    const QString systemLibrary = Roots::system(QStringLiteral("/Library"));
    QStringList found;

    for (const QString& folder : userKeyFolders)
        addPrefixed(found, userLibrary + u'/' + folder, keys);
    for (const QString& name : searchNames)
        for (const QString& folder : userNameFolders)
            addIfExists(found, userLibrary + u'/' + folder, name);

    // Group containers carry something before the identifier, as in "group.com.foo.app", so the
    // end of the name is compared, with the dot included to keep whole parts. The outer test
    // matters because a rejected identifier would otherwise still be used as a suffix here.
    if (keys.contains(bundleID)) {
        const QString groups = userLibrary + QStringLiteral("/Group Containers");
        const QString suffix = u'.' + bundleID;
        for (const QString& name : FolderList::names(groups))
            if (name.endsWith(suffix) && !isSystemEntry(name))
                found.append(groups + u'/' + name);
    }

    // Reports are named after the executable followed by "_" or "-" and more text. The separator
    // is part of the prefix, so "Foo" does not collect the reports of "Foobar".
    if (executable && executable->size() > 2 && FolderList::isSafeName(*executable)) {
        addWithPrefix(found, userLibrary + QStringLiteral("/Application Support/CrashReporter"), *executable + u'_');
        addWithPrefix(found, userLibrary + QStringLiteral("/Logs/DiagnosticReports"), *executable + u'-');
    }

    for (const QString& folder : systemKeyFolders)
        addPrefixed(found, systemLibrary + u'/' + folder, keys);
    for (const QString& name : searchNames) {
        addIfExists(found, systemLibrary + QStringLiteral("/Application Support"), name);
        addIfExists(found, systemLibrary + QStringLiteral("/Logs"), name);
        // This lookup is directly in the Library, where a match would be a whole top-level folder,
        // hence the extra check that the two lookups above do not need.
        if (!systemLibraryNames().contains(name))
            addIfExists(found, systemLibrary, name);
    }

    found += ExternalAppData::forApp(bundleID, searchNames);
    found += homeLeftovers(keys, searchNames, executable);

    QSet<QString> taken;
    QStringList result;
    for (const QString& path : found) {
        // Repeats are recognised without regard to case, because the names "Foo" and "foo" can
        // lead to the same folder under two spellings. The first spelling found is kept, and so is
        // the order of the searches.
        const QString key = path.toLower();
        if (taken.contains(key))
            continue;
        taken.insert(key);
        result.append(path);
    }
    return result;
}

} // namespace AppScanner
