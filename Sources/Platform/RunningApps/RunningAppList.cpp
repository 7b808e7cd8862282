#include "RunningAppList.h"

#include "DesktopEntries.h"
#include "ProcessSignal.h"

#include <QMutex>

#include <csignal>
#include <unistd.h>

namespace {

QMutex mutex;

RunningAppList::WindowOwners& windowOwners()
{
    static RunningAppList::WindowOwners owners;
    return owners;
}

RunningAppList::WindowCloser& windowCloser()
{
    static RunningAppList::WindowCloser closer;
    return closer;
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
        const DesktopEntries::Icons icons = DesktopEntries::icons();
        QList<RunningApp> apps;
        for (const ProcessInfo& p : processes) {
            const bool ownsWindow = windows.contains(p.pid);
            const QString& executable = p.executable;
            const QString bundle = bundleOf(executable);
            if (p.responsible != p.pid && !ownsWindow && bundle.isEmpty())
                continue;
            RunningApp app;
            app.pid = p.pid;
            app.policy = ownsWindow ? RunningApp::Policy::Regular : RunningApp::Policy::Prohibited;
            app.name = windows.value(p.pid);
            if (app.name.isEmpty())
                app.name = p.name;
            app.bundlePath = bundle.isEmpty() ? executable : bundle;
            app.icon = icons.iconFor(windows.value(p.pid), executable);
            app.start = p.start;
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

void RunningAppList::setWindowCloser(WindowCloser closer)
{
    QMutexLocker locker(&mutex);
    windowCloser() = std::move(closer);
}

bool RunningAppList::terminate(qint32 pid, quint64 start)
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    // The process must be the user's own (its /proc folder belongs to its owner) and
    // still the one listed.
    const std::optional<ProcessIdentity> now = ProcessTable::identity(pid);
    if (!now || now->uid != ::getuid() || now->start != start)
        return false;
    WindowCloser closer;
    {
        QMutexLocker locker(&mutex);
        closer = windowCloser();
    }
    if (closer && closer(pid) > 0)
        return true;
    return ProcessSignal::send(*now, SIGTERM) == ProcessSignal::Outcome::sent;
}

QHash<qint32, qint32> RunningAppList::owners(const QList<ProcessInfo>& processes, const QList<RunningApp>& running)
{
    QHash<qint32, RunningApp::Policy> policies;
    policies.reserve(running.size());
    for (const RunningApp& app : running)
        policies.insert(app.pid, app.policy);
    QHash<qint32, const ProcessInfo*> byPid;
    byPid.reserve(processes.size());
    for (const ProcessInfo& p : processes)
        byPid.insert(p.pid, &p);

    QHash<qint32, qint32> owners;
    owners.reserve(processes.size());
    for (const ProcessInfo& p : processes) {
        qint32 owner = 0;
        const ProcessInfo* at = &p;
        // Bounded by the table's size: ids reused while the table was read may
        // make the parents go round.
        for (qsizetype steps = 0; at && steps <= processes.size(); ++steps) {
            if (policies.value(at->pid, RunningApp::Policy::Prohibited) == RunningApp::Policy::Regular) {
                owner = at->pid;
                break;
            }
            if (at->pid == p.responsible || at->parent <= 0 || at->parent == at->pid)
                break;
            at = byPid.value(at->parent);
        }
        if (!owner && policies.contains(p.responsible))
            owner = p.responsible;
        else if (!owner && policies.contains(p.pid))
            owner = p.pid;
        if (owner)
            owners.insert(p.pid, owner);
    }
    return owners;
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
