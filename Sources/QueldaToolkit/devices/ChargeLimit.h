#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The application's half of the battery charge limit: the limit file that the root
// charge helper reads every minute, and the helper's installation as a system
// daemon, each done with one administrator script. The two programs share only
// that file; whether the helper is installed is read from its daemon property
// list. Main thread only.
class ChargeLimit : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)
    Q_PROPERTY(int limit READ limit NOTIFY limitChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
public:
    struct Environment {
        QString programFolder; // default: the folder of the programs that run as root
        QString helperDigest;  // default: the SHA-256 of the helper this build made
    };

    static ChargeLimit& shared();
    explicit ChargeLimit(Environment env = {}, QObject* parent = nullptr);

    bool installed() const { return m_installed; }
    int limit() const { return m_limit; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // Publishes the limit (0 = off) and stores it in the limit file.
    void setLimit(int value);
    // Puts the helper and its property list in place and starts it; a failure is published in error.
    void install();
    // Stops the helper and removes its files, after switching the limit off.
    void uninstall();

    // The daemon's label, and the locations named after it (inside the system root).
    static QString label();
    static QString settingDir();
    static QString settingFile();
    static QString installedHelper();
    static QString installedPlist();
    QString helperSource() const;
    // The SHA-256 (hex) the helper at helperSource() must have to be installed.
    const QString& helperDigest() const { return m_env.helperDigest; }

    // The limit in force as the helper reads it: 50…99, else 0 (off).
    static int readLimit();

    // What can hold the battery at a limit on this machine: its charge threshold,
    // kept by the battery's firmware; its charge behaviour, which the helper stops
    // and allows; or nothing, where the limit cannot be installed.
    enum class Holder { none, threshold, behaviour };
    static Holder holder();
    // The level the battery's firmware holds now, where it has a threshold.
    static std::optional<int> firmwareLevel();
    // Why the limit cannot be held here.
    static QString cannotHoldText();

    // The daemon's property list, and the scripts install() and uninstall() run.
    static QByteArray daemonPlist();
    QString installScript() const;
    static QString uninstallScript();

signals:
    void installedChanged();
    void limitChanged();
    void errorChanged();

private:
    void setError(const std::optional<QString>& error);
    void setInstalled(bool installed);

    Environment m_env;
    bool m_installed = false;
    int m_limit = 0;
    std::optional<QString> m_error;
};
