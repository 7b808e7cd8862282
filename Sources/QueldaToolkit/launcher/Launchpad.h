#pragma once

#include "HotKeys.h"
#include "LaunchApp.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PreferenceDomain;
class QLocalServer;

// The model behind the full-screen launcher: the installed applications (bundles
// and the desktop's application entries) with their names, categories and search
// keys, in the chosen order, without the hidden ones; the search text, category,
// page and keyboard selection of the open launcher; the icon cache and the running
// set; and the ways in from outside (hot key, the local socket the Dock stub and
// other programs knock on, "--launchpad"). It holds no window: the panel listens to
// the show/toggle/close requests. Main thread only.
//
// A reload builds the new list on a worker and adopts it whole; icons are decoded
// on workers afterwards, so until an icon arrives its entry shows a placeholder.
class Launchpad : public QObject {
    Q_OBJECT
public:
    // The application's identifier with ".launchpad": the Dock stub's identifier,
    // which the scan never lists, and the name of the outside toggle's socket.
    static QString identifier();
    // The outside toggle: the socket in the user's runtime folder that the running
    // launcher answers on, and a knock on it from another process (the Dock stub's);
    // false when no launcher answered.
    static QString togglePath();
    static bool knock();

    // Runs work on the main thread after a delay; tests run it when they choose.
    using Later = std::function<void(int ms, std::function<void()>)>;
    // Opens an application; why not, when it did not start.
    using Opener = std::function<std::optional<QString>(const QString& bundle)>;
    using LastUsed = std::function<std::optional<QDateTime>(const QString& bundle)>;
    using Running = std::function<QSet<QString>()>;

    struct Hooks {
        Later later;
        Opener open;
        LastUsed lastUsed;
        Running running;
    };

    static Launchpad& shared();
    Launchpad(PreferenceDomain& defaults, HotKeys& hotKeys, Hooks hooks = {}, QObject* parent = nullptr);
    ~Launchpad() override;

    // Published state.
    const QList<LaunchApp>& apps() const { return m_apps; }
    const QString& query() const { return m_query; }
    const std::optional<QString>& category() const { return m_category; }
    int page() const { return m_page; }
    int selection() const { return m_selection; }
    bool visible() const { return m_visible; }
    const QSet<QString>& running() const { return m_running; }
    bool hotKeyFailed() const { return m_hotKeyFailed; }
    // Why the last application the launcher opened did not start; cleared by the
    // next opening and when the launcher is shown.
    const std::optional<QString>& openError() const { return m_openError; }

    void setQuery(const QString& query);
    void setCategory(const std::optional<QString>& category);
    void setPage(int page);
    void setSelection(int selection);
    void setVisible(bool visible);

    // Written by the grid from its layout; plain fields, so writing them redraws nothing.
    int cols = 7;
    int perPage = 35;
    // The entry being dragged.
    std::optional<QString> dragging;

    PreferenceDomain& defaults() const { return m_d; }
    LaunchSort sort() const;

    // The entries shown over all pages, and the category titles for the chip row.
    QList<LaunchApp> visibleApps() const;
    QStringList categories() const;

    // Starts rebuilding the list; `reloaded` follows once it is adopted. A reload
    // asked for while one runs starts again when that one ends.
    void reload();
    // Whether a list has been adopted yet.
    bool loaded() const { return m_loaded; }
    // The cached icon, else a placeholder until the icon's decoding ends.
    QImage icon(const LaunchApp& app) const;
    void refreshRunning();
    void hide(const LaunchApp& app);
    void unhide(const QString& path);
    void move(const QString& dragged, const QString& target);
    void moveToFront(const LaunchApp& app);
    void saveOrder();
    void turnPage(int delta);
    // Virtual key codes: 123 left, 124 right, 125 down, 126 up.
    void arrow(int keyCode);
    void openSelection();
    // Opens an application: the launcher closes when it started, and stays open with
    // `openError` saying why when it did not. True when it started.
    bool open(const QString& path);

    // Start-up: registers the defaults, the hot key and the outside toggle, then
    // shows the launcher shortly (with "--launchpad") or preloads the list.
    void start(const QStringList& arguments);
    void syncHotKey();
    const std::optional<HotKeys::Ref>& hotKey() const { return m_hotKey; }
    // Where the outside toggle listens; empty before start() or when it could not listen.
    QString socketPath() const;

    // The scan, the Info.plist reading and the keys, usable on their own.
    static QStringList scanApps();
    static QString category(const QVariantMap& info);
    // The category title of a desktop entry's Categories: the entry's first category
    // that has a row in desktopCategories() gives the slug, as for a bundle; "其他"
    // when none has.
    static QString desktopCategory(const QStringList& categories);
    static const QList<std::pair<QString, QString>>& desktopCategories();
    static QStringList searchKeys(const QString& name, const QString& file);
    static const QList<std::pair<QString, QString>>& categoryNames();
    // An application's icon, decoded now: a bundle's ICNS at the nearest size of
    // at least 128 px, else the largest; a desktop entry's icon from the icon theme
    // or its file; else the theme's generic application icon.
    static QImage appIcon(const QString& path);
    // An application's name as the launcher lists it: a desktop entry's Name in
    // the interface language, a bundle's file name without ".app", on one line with
    // hidden characters shown (OutsideText::oneLine).
    static QString displayName(const QString& path);
    // Opens an application: a desktop entry as its Exec line says, a bundle by
    // starting its executable detached with no input. Why not, when it did not start.
    static std::optional<QString> openApp(const QString& path);
    static bool openBundle(const QString& bundle);

signals:
    void appsChanged();
    void queryChanged();
    void categoryChanged();
    void pageChanged();
    void selectionChanged();
    void visibleChanged();
    void runningChanged();
    void hotKeyFailedChanged();
    void openErrorChanged();
    // The hidden list changed.
    void hiddenChanged();
    // A reload's list was adopted (whether or not it changed anything).
    void reloaded();
    // Decoded icons arrived for these paths.
    void iconsChanged(const QStringList& paths);

    // What the panel does for the model.
    void showRequested();
    void toggleRequested();
    void closeRequested();

private:
    // What the list needs of a bundle's Info.plist.
    struct BundleFacts {
        std::optional<QString> identifier;
        QString category;
    };
    struct CachedFacts {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        qint64 size = 0;
        std::optional<QDateTime> modified;
        BundleFacts facts;
    };
    using FactsCache = QHash<QString, CachedFacts>;
    using KeysCache = QHash<QString, QStringList>;
    // What a build needs, read on the main thread, and what it hands back.
    struct BuildInput {
        QSet<QString> hidden;
        QStringList order;
        LaunchSort sort = LaunchSort::custom;
        LastUsed lastUsed;
        Running running;
        FactsCache facts;
        KeysCache keys;
    };
    struct Built {
        QList<LaunchApp> apps;
        QSet<QString> running;
        FactsCache facts;
        KeysCache keys;
        QHash<QString, QString> entryIcons; // desktop entry → its Icon
    };
    // Work on the pool that the model's end waits for, and a flag that asks it to stop.
    struct Tasks;

    static Built build(BuildInput input);
    static BundleFacts facts(const QString& bundle, FactsCache& cache);
    static QStringList keysFor(const QString& path, const QString& name, const QString& file, KeysCache& cache);
    void startBuild();
    void adopt(Built built);
    void loadIcons();
    void adoptIcons(const QList<std::pair<QString, QImage>>& icons);
    // A change of the list made here while a build runs: its result is stale.
    void changedHere();
    QStringList storedList(const QString& key) const;
    void switchToCustom();

    PreferenceDomain& m_d;
    HotKeys& m_hotKeys;
    Hooks m_hooks;
    QList<LaunchApp> m_apps;
    QString m_query;
    std::optional<QString> m_category;
    int m_page = 0;
    int m_selection = -1;
    bool m_visible = false;
    std::optional<QString> m_openError;
    QSet<QString> m_running;
    bool m_hotKeyFailed = false;
    bool m_loaded = false;
    bool m_building = false;
    bool m_buildAgain = false;
    bool m_buildStale = false;
    QHash<QString, QImage> m_icons;
    QSet<QString> m_iconsWanted;
    QHash<QString, QString> m_entryIcons;
    FactsCache m_facts;
    KeysCache m_keys;
    std::shared_ptr<Tasks> m_tasks;
    std::optional<HotKeys::Ref> m_hotKey;
    QLocalServer* m_server = nullptr;
};
