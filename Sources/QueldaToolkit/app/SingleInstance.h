#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running application per user: a second launch hands its files (possibly
// none) to the running instance over a local socket and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name, private to the user.
    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // Sends the files to a running instance; true when one received them.
    bool handOff(const QStringList& paths, int timeoutMs = 1000) const;
    // Starts listening; false when the name cannot be taken.
    bool listen();

signals:
    // A later launch asked to be shown, with the files it was given (absolute paths).
    void received(const QStringList& paths);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
