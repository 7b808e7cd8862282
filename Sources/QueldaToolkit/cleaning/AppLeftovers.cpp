// The leftover search of the uninstaller: what an application keeps in the Library
// folders, under its identifiers, its names and its executable's name.
#include "AppScanner.h"

#include "ExternalAppData.h"
#include "FS.h"
#include "FolderList.h"
#include "Roots.h"

#include <QTextBoundaryFinder>

namespace AppScanner {

namespace {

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
const QStringList userNameFolders = {QStringLiteral("Application Support"), QStringLiteral("Caches"),
                                     QStringLiteral("Logs")};
const QStringList systemKeyFolders = {
    QStringLiteral("LaunchDaemons"), QStringLiteral("LaunchAgents"),        QStringLiteral("PrivilegedHelperTools"),
    QStringLiteral("Preferences"),   QStringLiteral("Application Support"), QStringLiteral("Caches"),
    QStringLiteral("Logs"),
};

// The system's own entries are never another application's leftovers, whatever
// helper identifier an application declares.
bool isSystemEntry(const QString& name)
{
    return name.toLower().startsWith(QLatin1String("com.apple."));
}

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
            if (name == key || (name.startsWith(key) && name.size() > key.size() && name.at(key.size()) == u'.')) {
                out.append(folder + u'/' + name);
                break;
            }
        }
    }
}

void addIfExists(QStringList& out, const QString& folder, const QString& name)
{
    const auto path = FolderList::child(folder, name);
    if (path && FS::exists(*path))
        out.append(*path);
}

void addWithPrefix(QStringList& out, const QString& folder, const QString& prefix)
{
    for (const QString& name : FolderList::names(folder))
        if (name.startsWith(prefix))
            out.append(folder + u'/' + name);
}

} // namespace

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

QStringList leftovers(const QString& bundleID, const QStringList& names, const std::optional<QString>& executable,
                      const QStringList& helpers)
{
    QStringList keys;
    for (const QString& k : QStringList{bundleID} + helpers)
        if (isIdentifierShaped(k) && !isSystemEntry(k))
            keys.append(k);

    QStringList searchNames;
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

    if (keys.contains(bundleID)) {
        const QString groups = userLibrary + QStringLiteral("/Group Containers");
        const QString suffix = u'.' + bundleID;
        for (const QString& name : FolderList::names(groups))
            if (name.endsWith(suffix) && !isSystemEntry(name))
                found.append(groups + u'/' + name);
    }

    if (executable && executable->size() > 2 && FolderList::isSafeName(*executable)) {
        addWithPrefix(found, userLibrary + QStringLiteral("/Application Support/CrashReporter"), *executable + u'_');
        addWithPrefix(found, userLibrary + QStringLiteral("/Logs/DiagnosticReports"), *executable + u'-');
    }

    for (const QString& folder : systemKeyFolders)
        addPrefixed(found, systemLibrary + u'/' + folder, keys);
    for (const QString& name : searchNames) {
        addIfExists(found, systemLibrary + QStringLiteral("/Application Support"), name);
        addIfExists(found, systemLibrary + QStringLiteral("/Logs"), name);
        if (!systemLibraryNames().contains(name))
            addIfExists(found, systemLibrary, name);
    }

    found += ExternalAppData::forApp(bundleID, searchNames);

    QSet<QString> taken;
    QStringList result;
    for (const QString& path : found) {
        const QString key = path.toLower();
        if (taken.contains(key))
            continue;
        taken.insert(key);
        result.append(path);
    }
    return result;
}

} // namespace AppScanner
