#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;

// One running application per user, display and home folder: a second launch
// hands its files (possibly none) to the running instance over a local socket in
// the user's private runtime folder, and exits. Both ends check that the other
// runs as the same user, so no other account can take the files or stand in for
// the application.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket at `path`; with an empty path this instance stays on its own.
    explicit SingleInstance(const QString& path = defaultPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<private folder>/com.quelda.toolkit-<display>-<digest of the home folder>",
    // or empty when there is no private folder.
    static QString defaultPath();
    // $XDG_RUNTIME_DIR when it is private to us; else our own private folder in the
    // temporary folder, made when missing; else empty.
    static QString privateFolder();
    // A real folder (not a link) of ours that nobody else may enter or list.
    static bool isPrivate(const QString& folder);

    // Sends the files to a running instance of this user; the process id of the
    // instance that took them, or nothing when none did.
    std::optional<qint64> handOff(const QStringList& paths, int timeoutMs = 1000) const;
    // Starts listening; false when another instance answers at the path already or
    // the path cannot be taken.
    bool listen();

signals:
    // A later launch asked to be shown, with the files it was given (absolute paths).
    void received(const QStringList& paths);

private:
    QString m_path;
    QLocalServer* m_server = nullptr;
};
