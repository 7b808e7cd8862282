#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The five system permissions the application cares about, whether each is
// granted, and how to ask for it. On this desktop the tests stand in for the
// system's own: Full Disk Access is FS::hasFullDiskAccess, notifications are a
// notification service on the session bus, Accessibility and Input Monitoring are
// the permissions of the input devices (InputTrust), as the device features find
// them. Main thread.
class Permissions : public QObject {
    Q_OBJECT
public:
    enum class Kind { fullDisk, notifications, accessibility, inputMonitoring, automation };
    enum class Status { granted, missing, unknown };
    static constexpr std::array<Kind, 5> allKinds{Kind::fullDisk, Kind::notifications, Kind::accessibility,
                                                  Kind::inputMonitoring, Kind::automation};

    // The checks, replaceable for tests. `notifications` runs on a worker thread.
    struct Probes {
        std::function<bool()> fullDisk;
        std::function<bool()> accessibility;
        std::function<bool()> inputMonitoring;
        std::function<bool()> notifications;
        std::function<bool()> hasBundleIdentifier;
    };
    static Probes systemProbes();

    static Permissions& shared();
    explicit Permissions(Probes probes = systemProbes(), QObject* parent = nullptr);

    // Empty until the first refresh; a kind is absent until it has been tested.
    const QHash<Kind, Status>& status() const { return m_status; }
    std::optional<Status> status(Kind kind) const;

    // Re-tests every permission. The notification entry arrives a moment later.
    void refresh();
    // Asks for one permission, or opens its pane of the system settings.
    void request(Kind kind);
    // The way to Accessibility and Input Monitoring here: the device rights come
    // from an administrator step, which the main window offers (InputAccessDialog).
    // Without it request() opens the panes as for the other kinds.
    static void setInputRemedy(std::function<void(Kind)> remedy);

    // The permission a settings-pane URL opened by request() or open() is about.
    static std::optional<Kind> kindForPane(const QString& url);
    static QString title(Kind kind);
    static QString purpose(Kind kind);
    // What to tell the user when "去开启" finds no settings page to open on this
    // desktop: for notifications, that no notification service answered (nothing
    // can be switched on until one runs); for the others, what the permission is for.
    static QString missingNote(Kind kind);
    static const QHash<Kind, QString>& icons();
    // The text forms written by the diagnostics: "fullDisk", "granted", …
    static QString name(Kind kind);
    static QString name(Status status);

signals:
    // An entry was added or its status changed.
    void statusChanged();

public:
    // Opens the privacy pane of the system settings with this anchor ("Privacy_AllFiles").
    static void open(const QString& anchor);

private:
    void set(Kind kind, Status status);
    // Checks the notification service in the background; `then` runs on the main
    // thread with the answer.
    void checkNotifications(std::function<void(bool)> then);

    Probes m_probes;
    QHash<Kind, Status> m_status;
};
