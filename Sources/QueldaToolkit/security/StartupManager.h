#pragma once

#include "LaunchItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The model of the startup page: the launch agents and daemons of the three launch
// folders with their launchd state, owner, signer and warnings; the enabled system
// extensions; the login items; and the failure of the last action. Main thread
// only; the scans run on a pool of their own and come back in one step.
class StartupManager : public QObject {
    Q_OBJECT
public:
    // The application with a bundle identifier; absent when none is installed. The
    // model asks the application database unless it is given another lookup.
    using AppLookup = std::function<std::optional<QString>(const QString& bundleID)>;

    static StartupManager& shared();
    explicit StartupManager(AppLookup lookup = {}, QObject* parent = nullptr);

    const QList<LaunchItem>& items() const { return m_items; }
    const QList<LoginItemEntry>& loginItems() const { return m_loginItems; }
    const QList<SystemExtensionInfo>& extensions() const { return m_extensions; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    // Rescans the launch folders and the extensions in the background; a newer load
    // supersedes one still running, whose result is dropped.
    void load();

    // The actions: they run on the main thread (the password prompt is modal) and
    // end with a reload.
    void setDisabled(const LaunchItem& item, bool disabled);
    void remove(const LaunchItem& item);
    void loadLoginItems();
    // Removes the login item of this row: its own autostart entry, even when
    // another item has the same name.
    void removeLoginItem(const LoginItemEntry& item);

    // The real user id, which names the user's launchd domain "gui/<uid>".
    static quint32 uid();
    static QString domain(LaunchItem::Scope scope);
    static QString serviceTarget(const LaunchItem& item);

    // The scan, callable off the main thread.
    static QList<LaunchItem> scan();
    static void inspect(LaunchItem& item);
    static QSet<QString> disabledLabels(const QString& output);
    static QHash<QString, QString> installedAppsByBundleID();
    // The system extensions, then the kernel modules.
    static QList<SystemExtensionInfo> scanExtensions(const AppLookup& lookup);
    // Third-party kernel modules: the loaded ones the kernel marks out-of-tree (O)
    // or unsigned (E) in /proc/modules, with modinfo's file, version and signer,
    // then the DKMS modules `dkms status` names that are not loaded, with its state.
    static QList<SystemExtensionInfo> scanKernelModules();
    // The owner of a job: the bundle holding its program, else an installed
    // application whose identifier starts its label.
    static std::optional<QString> ownerApp(const LaunchItem& item, const QHash<QString, QString>& index);

    // The texts the actions run, public for tests.
    static QString setDisabledScript(const LaunchItem& item, bool disabled);
    // Removing a machine-wide item: root takes the property list away and prints
    // it (base64); the user's side puts it into the Trash.
    static QString removeScript(const LaunchItem& item);
    static QString loginItemsSource();
    // The login items in System Events' answer: a list of the names and a list of
    // the paths; absent for any other shape.
    static std::optional<QList<LoginItemEntry>> parseLoginItems(const QVariant& result);

signals:
    void itemsChanged();
    void loginItemsChanged();
    void extensionsChanged();
    void loadingChanged();
    void errorChanged();

private:
    void setError(const std::optional<QString>& error);
    void setLoading(bool loading);
    void removeWithAdmin(const LaunchItem& item);
    void removeUnit(const LaunchItem& item);

    AppLookup m_lookup;
    QList<LaunchItem> m_items;
    QList<LoginItemEntry> m_loginItems;
    QList<SystemExtensionInfo> m_extensions;
    bool m_loading = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
};
