#include "DiagnosticsExporter.h"

#include "FileActions.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"

#include <QPointer>
#include <QThreadPool>

DiagnosticsExporter& DiagnosticsExporter::shared()
{
    static DiagnosticsExporter* instance = new DiagnosticsExporter;
    return *instance;
}

DiagnosticsExporter::DiagnosticsExporter(QObject* parent)
    : QObject(parent)
    , m_revealer([](const QString& path) { FileActions::reveal(path); })
{
}

void DiagnosticsExporter::start()
{
    if (m_busy)
        return;
    setBusy(true);
    setFailure({});
    setArchivePath({});
    const QStringList lines = Diagnostics::summary();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QPointer<DiagnosticsExporter> self(this);
    Pools::tasks().start([self, lines, now] {
        const Diagnostics::ExportResult result = Diagnostics::writeArchive(lines, now);
        MainThread::post(self, [result](DiagnosticsExporter* e) { e->done(result); });
    });
}

void DiagnosticsExporter::done(const Diagnostics::ExportResult& result)
{
    setBusy(false);
    if (result.written) {
        setArchivePath(result.archivePath);
        if (m_revealer)
            m_revealer(result.archivePath);
    } else {
        setFailure(L("诊断信息没有导出：未能在桌面上写出压缩包"));
    }
    emit finished(result);
}

void DiagnosticsExporter::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void DiagnosticsExporter::setFailure(const QString& failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit failureChanged(failure);
}

void DiagnosticsExporter::setArchivePath(const QString& path)
{
    if (m_archivePath == path)
        return;
    m_archivePath = path;
    emit archivePathChanged(path);
}
