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
#include <optional>

class PreferenceDomain;
class QLocalServer;

// The model behind the full-screen launcher: the installed applications with their
// names, categories and search keys, in the chosen order, without the hidden ones;
// the search text, category, page and keyboard selection of the open launcher; the
// icon cache and the running set; and the ways in from outside (hot key, the local
// socket the Dock stub and other programs knock on, "--launchpad"). It holds no
// window: the panel listens to the show/toggle/close requests. Main thread only.
class Launchpad : public QObject {
    Q_OBJECT
public:
    // The application's identifier with ".launchpad": the Dock stub's identifier,
    // which the scan never lists, and the name of the outside toggle's socket.
    static QString identifier();

    // Runs work on the main thread after a delay; tests run it when they choose.
    using Later = std::function<void(int ms, std::function<void()>)>;
    using Opener = std::function<void(const QString& bundle)>;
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

    void reload();
    // The cached icon, else the bundle's icon read now (not cached).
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
    static QStringList searchKeys(const QString& name, const QString& file);
    static const QList<std::pair<QString, QString>>& categoryNames();
    // The bundle's icon: its ICNS at the nearest size of at least 128 px, else the
    // largest, else the desktop theme's generic application icon.
    static QImage bundleIcon(const QString& bundle);
    // Starts the bundle's executable detached with no input; false when the bundle
    // names none that lies inside it.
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
    // The hidden list changed.
    void hiddenChanged();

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
    BundleFacts facts(const QString& bundle);
    QStringList keysFor(const QString& path, const QString& name, const QString& file);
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
    QSet<QString> m_running;
    bool m_hotKeyFailed = false;
    QHash<QString, QImage> m_icons;
    QHash<QString, QStringList> m_keys;
    QHash<QString, CachedFacts> m_facts;
    std::optional<HotKeys::Ref> m_hotKey;
    QLocalServer* m_server = nullptr;
};
