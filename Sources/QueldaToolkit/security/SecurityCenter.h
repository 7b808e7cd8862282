#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// One of the seven checks of the system's protections.
struct SecurityCheck {
    QString title;   // also its identity in lists
    bool ok = false; // the protection is in its safe state
    QString detail;
    std::optional<QString> fixURL; // the settings pane that changes it
    bool operator==(const SecurityCheck&) const = default;
};

// One record of a privacy permission database.
struct PrivacyGrant {
    QString service; // one of SecurityCenter::services()
    QString client;  // a bundle identifier, or a program's absolute path
    bool allowed = false;
    std::optional<QString> appURL; // where the client lives, when known
    QString name;                  // display name, with a remark when the client is gone
    bool systemDB = false;         // from the system-wide database
    // From the desktop's permission store: a grant the store keeps, which the
    // clean-up of orphaned records neither counts nor resets.
    bool portal = false;
    QString id() const { return service + client; }
    bool operator==(const PrivacyGrant&) const = default;
};

// An application or system service that lets someone else see or control the machine.
struct RemoteTool {
    QString name; // also its identity in lists
    QString detail;
    bool running = false;
    std::optional<QString> location; // where the application was found
    bool operator==(const RemoteTool&) const = default;
};

// A privacy service the review tracks: its identifier in the databases, its label
// and the anchor of its settings pane.
struct PrivacyService {
    QString service;
    QString label;
    QString anchor;
};

// The TCP ports whose listeners mean a remote-access service of the system is on:
// screen sharing over VNC or over RDP (the desktop's remote desktop), and SSH.
struct ServicePorts {
    quint16 screenSharing = 5900;
    quint16 remoteDesktop = 3389;
    quint16 remoteLogin = 22;
};

// The model of the security page: the permission records, the system checks and
// the remote-access findings of the last load, gathered together off the main
// thread and published together. Main thread only.
class SecurityCenter : public QObject {
    Q_OBJECT
public:
    using Records = std::pair<QList<PrivacyGrant>, std::optional<QString>>;

    using Ports = ServicePorts;

    // What a load gathers; tests replace them.
    struct Sources {
        std::function<Records()> readTCC;
        std::function<QList<SecurityCheck>()> runChecks;
        std::function<QList<RemoteTool>()> detectRemoteTools;
        static Sources system(Ports ports = {});
    };

    static SecurityCenter& shared();
    explicit SecurityCenter(Sources sources = Sources::system(), QObject* parent = nullptr);

    const QList<PrivacyGrant>& grants() const { return m_grants; }
    const std::optional<QString>& grantsError() const { return m_grantsError; }
    const QList<SecurityCheck>& checks() const { return m_checks; }
    const QList<RemoteTool>& remote() const { return m_remote; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& cleanMessage() const { return m_cleanMessage; }
    // A clean-up runs (from the press until its message is published).
    bool cleaning() const { return m_cleaning; }

    // Gathers everything again in the background. Only the newest of overlapping
    // loads publishes, and only it ends `loading`.
    void load();

    // Bundle identifiers of records whose application is gone, once each, sorted.
    QStringList orphanClients() const;

    // Clears the records of uninstalled applications (see OrphanCleanup.cpp).
    void cleanOrphans();

    static const QList<PrivacyService>& services();
    static Records readTCC();
    static QList<SecurityCheck> runChecks();
    static QList<RemoteTool> detectRemoteTools(Ports ports = {});

    // Where the clean-up makes its placeholder bundles: a fresh private folder in
    // the user's Applications folder, and the bundles' names inside it.
    static QString placeholderName(qsizetype index);

signals:
    void grantsChanged();
    void checksChanged();
    void remoteChanged();
    void loadingChanged();
    void cleanMessageChanged();
    void cleaningChanged();

private:
    struct Cleanup {
        qsizetype total = 0;
        std::optional<QString> adminError;
        quint64 reloadGeneration = 0;
    };
    void publishLoad(quint64 generation, const Records& records, const QList<SecurityCheck>& checks,
                     const QList<RemoteTool>& remote);
    void finishCleanup(qsizetype total, const std::optional<QString>& adminError);

    Sources m_sources;
    QList<PrivacyGrant> m_grants;
    std::optional<QString> m_grantsError;
    QList<SecurityCheck> m_checks;
    QList<RemoteTool> m_remote;
    bool m_loading = false;
    std::optional<QString> m_cleanMessage;
    bool m_cleaning = false;
    quint64 m_generation = 0;
    std::optional<Cleanup> m_pendingMessage;
};
