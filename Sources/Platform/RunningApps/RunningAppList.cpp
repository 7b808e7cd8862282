#include "RunningAppList.h"

#include "ProcFiles.h"
#include "Roots.h"

#include <QFile>
#include <QMutex>

namespace {

QMutex mutex;

RunningAppList::WindowOwners& windowOwners()
{
    static RunningAppList::WindowOwners owners;
    return owners;
}

std::shared_ptr<RunningAppList>& installed()
{
    static std::shared_ptr<RunningAppList> provider;
    return provider;
}

class SystemApps : public RunningAppList {
public:
    QList<RunningApp> list() override { return listFrom(ProcessTable::read()); }

    QList<RunningApp> listFrom(const QList<ProcessInfo>& processes) override
    {
        WindowOwners owners;
        {
            QMutexLocker locker(&mutex);
            owners = windowOwners();
        }
        const QHash<qint32, QString> windows = owners ? owners() : QHash<qint32, QString>();
        QList<RunningApp> apps;
        for (const ProcessInfo& p : processes) {
            const bool ownsWindow = windows.contains(p.pid);
            const QString executable = QFile::symLinkTarget(Roots::system(QStringLiteral("/proc/%1/exe").arg(p.pid)));
            const QString bundle = bundleOf(executable);
            if (p.responsible != p.pid && !ownsWindow && bundle.isEmpty())
                continue;
            RunningApp app;
            app.pid = p.pid;
            app.policy = ownsWindow ? RunningApp::Policy::Regular : RunningApp::Policy::Prohibited;
            app.name = windows.value(p.pid);
            if (app.name.isEmpty())
                app.name = QString::fromUtf8(ProcFiles::read(QStringLiteral("/proc/%1/comm").arg(p.pid), 64)
                                                 .value_or(QByteArray()).trimmed());
            app.bundlePath = bundle.isEmpty() ? executable : bundle;
            apps.append(app);
        }
        return apps;
    }
};

} // namespace

std::shared_ptr<RunningAppList> RunningAppList::system()
{
    static const std::shared_ptr<RunningAppList> machine = std::make_shared<SystemApps>();
    QMutexLocker locker(&mutex);
    return installed() ? installed() : machine;
}

void RunningAppList::setSystem(std::shared_ptr<RunningAppList> provider)
{
    QMutexLocker locker(&mutex);
    installed() = std::move(provider);
}

void RunningAppList::setWindowOwners(WindowOwners owners)
{
    QMutexLocker locker(&mutex);
    windowOwners() = std::move(owners);
}

QString RunningAppList::bundleOf(const QString& executable)
{
    static const QString marker = QStringLiteral("/Contents/MacOS/");
    const qsizetype at = executable.lastIndexOf(marker);
    if (at <= 0)
        return {};
    const QString bundle = executable.left(at);
    return bundle.endsWith(QLatin1String(".app")) ? bundle : QString();
}
