#include "DiagnosticsExporter.h"

#include "DiagnosticsSources.h"
#include "Localization.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

DiagnosticsExporter& DiagnosticsExporter::shared()
{
    static DiagnosticsExporter* instance = new DiagnosticsExporter;
    return *instance;
}

DiagnosticsExporter::DiagnosticsExporter(QObject* parent)
    : QObject(parent)
    , m_revealer(&DiagnosticsExporter::revealInFileManager)
{
}

void DiagnosticsExporter::start()
{
    if (m_busy)
        return;
    DiagnosticsSources::install();
    setBusy(true);
    setFailure({});
    const QStringList lines = Diagnostics::summary();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QPointer<DiagnosticsExporter> self(this);
    QThreadPool::globalInstance()->start([self, lines, now] {
        const Diagnostics::ExportResult result = Diagnostics::writeArchive(lines, now);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (self)
                    self->done(result);
            },
            Qt::QueuedConnection);
    });
}

void DiagnosticsExporter::done(const Diagnostics::ExportResult& result)
{
    setBusy(false);
    if (result.written) {
        if (m_revealer)
            m_revealer(result.archivePath);
    } else {
        setFailure(L("诊断信息没有导出：未能在桌面上写出压缩包"));
    }
    emit finished(result);
}

void DiagnosticsExporter::revealInFileManager(const QString& path)
{
    // The desktop's file manager selects the item when it offers the standard
    // interface; otherwise the containing folder is opened.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QString folder = QFileInfo(path).absolutePath();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
        if (w->isError())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        w->deleteLater();
    });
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
