#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The Homebrew and Docker section of the developer clean-up page: finds the two
// optional tools at their usual install locations, asks them what a clean-up
// would free, and runs a clean-up the user confirmed. Lives on the main thread;
// the tools run on the thread pool.
class DevCommands : public QObject {
    Q_OBJECT
    // Absent values read as an invalid QVariant.
    Q_PROPERTY(QVariant brew READ brewValue NOTIFY brewChanged)
    Q_PROPERTY(QVariant docker READ dockerValue NOTIFY dockerChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString output READ output NOTIFY outputChanged)
    Q_PROPERTY(QVariant failure READ failureValue NOTIFY failureChanged)

public:
    // How many characters of a command's output are kept.
    static constexpr qsizetype outputLimit = 2000;
    // How many lines of a failed command's error output are kept.
    static constexpr int errorLines = 5;

    static DevCommands& shared();

    // The tools' paths, looked up once per process.
    static std::optional<QString> brewPath();
    static std::optional<QString> dockerPath();
    // Where each tool is looked for, in order.
    static QStringList brewCandidates();
    static QStringList dockerCandidates();
    // The first candidate that is an executable file (a system path inside the system root).
    static std::optional<QString> locate(const QStringList& candidates);

    // A model over the given tool paths (shared() uses the looked-up ones).
    DevCommands(std::optional<QString> brewTool, std::optional<QString> dockerTool, QObject* parent = nullptr);

    std::optional<QString> brew() const { return m_brew; }
    std::optional<QString> docker() const { return m_docker; }
    bool running() const { return m_running; }
    QString output() const { return m_output; }
    // Why the last command failed; absent when it succeeded or none has run.
    std::optional<QString> failure() const { return m_failure; }

    QVariant brewValue() const { return m_brew ? QVariant(*m_brew) : QVariant(); }
    QVariant dockerValue() const { return m_docker ? QVariant(*m_docker) : QVariant(); }
    QVariant failureValue() const { return m_failure ? QVariant(*m_failure) : QVariant(); }

    // The Homebrew figure from a dry run's output.
    static QString brewFigure(const QString& dryRunOutput);

public slots:
    // Refreshes `brew` and `docker` in the background.
    void check();
    // Runs a confirmed clean-up command. Refused (false) while one is running.
    bool run(const QString& tool, const QStringList& args);

signals:
    void brewChanged();
    void dockerChanged();
    void runningChanged();
    void outputChanged();
    void failureChanged();

private:
    void setRunning(bool value);
    void setOutput(const QString& value);
    void setFailure(const std::optional<QString>& value);
    void setFigures(const std::optional<QString>& brew, const std::optional<QString>& docker);

    std::optional<QString> m_brewTool;
    std::optional<QString> m_dockerTool;
    std::optional<QString> m_brew;
    std::optional<QString> m_docker;
    bool m_running = false;
    QString m_output;
    std::optional<QString> m_failure;
};
