#pragma once

#include "Diagnostics.h"

#include <QObject>

#include <functional>

// The "导出诊断信息" button of the feedback and settings pages: gathers the summary on
// the main thread, packs the archive on a worker, and shows the archive in the file
// manager once it is written. When it is not, nothing is revealed and the pages
// show the failure text. Main thread.
class DiagnosticsExporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(QString archivePath READ archivePath NOTIFY archivePathChanged)
public:
    static DiagnosticsExporter& shared();
    explicit DiagnosticsExporter(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    // The message of the last export that wrote nothing; empty otherwise.
    QString failure() const { return m_failure; }
    // Where the last export wrote its archive; empty before one did and while the
    // next one runs, so the pages never name an archive the user cannot find.
    QString archivePath() const { return m_archivePath; }

    // Starts an export; ignored while one runs.
    void start();

    // What shows a written archive; the file manager by default (FileActions::reveal).
    void setRevealer(std::function<void(const QString& path)> revealer) { m_revealer = std::move(revealer); }

signals:
    void busyChanged(bool busy);
    void failureChanged(const QString& failure);
    void archivePathChanged(const QString& path);
    void finished(const Diagnostics::ExportResult& result);

private:
    void done(const Diagnostics::ExportResult& result);
    void setBusy(bool busy);
    void setFailure(const QString& failure);
    void setArchivePath(const QString& path);

    bool m_busy = false;
    QString m_failure;
    QString m_archivePath;
    std::function<void(const QString&)> m_revealer;
};
