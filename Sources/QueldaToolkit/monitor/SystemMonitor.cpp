/*
 * Drives the periodic reading of the machine's figures and publishes the results. A timer on the
 * monitor's thread starts each cycle, the sampling itself runs on the task pool, and the result is
 * posted back to apply, which alone replaces the reading, history and application list. The
 * published state therefore needs no lock, as long as apply stays on the main thread.
 */
#include "SystemMonitor.h"

#include "MainThread.h"
#include "Pools.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

SystemMonitor& SystemMonitor::shared()
{
    static SystemMonitor* instance = new SystemMonitor();
    return *instance;
}

SystemMonitor::SystemMonitor(std::shared_ptr<Sampler> sampler, std::shared_ptr<RunningAppList> runningApps,
                             std::optional<quint64> memoryTotal, QObject* parent)
    : QObject(parent)
    , m_sampler(sampler ? std::move(sampler) : std::make_shared<Sampler>())
    , m_runningApps(runningApps ? std::move(runningApps) : RunningAppList::system())
    , m_memoryTotal(memoryTotal ? *memoryTotal : Sampler::readMemoryTotal())
{
}

SystemMonitor::~SystemMonitor() = default;

double SystemMonitor::diskUsedPercent() const
{
    // The floor of 1 avoids dividing by zero when no total is known. A total of 500 with 200 free
    // gives 0.6.
    return double(m_reading.diskTotal - m_reading.diskFree) / double(std::max<qint64>(m_reading.diskTotal, 1));
}

void SystemMonitor::start()
{
    if (m_timer)
        return;
    // Runs before the timer exists, so started() is still false while the first ticked is emitted.
    cycle();
    m_timer = new QTimer(this);
    m_timer->setInterval(periodMs);
    connect(m_timer, &QTimer::timeout, this, &SystemMonitor::cycle);
    m_timer->start();
}

void SystemMonitor::cycle()
{
    ++m_tick;
    refresh();
    emit ticked();
}

void SystemMonitor::refresh()
{
    // cycle raises the tick first, so the first reading has tick 1 and carries processes; after
    // that every second one does, which is every 4 seconds.
    const bool withProcesses = (m_tick % 2) != 0;
    // The reading and the application list are taken on the pool; the sampler and
    // the provider are shared pointers so they outlive a monitor that goes away.
    QPointer<SystemMonitor> self(this);
    auto sampler = m_sampler;
    auto provider = m_runningApps;
    Pools::tasks().start([self, sampler, provider, withProcesses] {
        Sampler::Snapshot snap = sampler->snapshot(withProcesses);
        QList<RunningApp> running;
        if (snap.processes)
            running = provider->listFrom(*snap.processes);
        MainThread::post(self, [snap = std::move(snap), running = std::move(running)](SystemMonitor* m) {
            m->apply(snap, running);
        });
    });
}

void SystemMonitor::apply(const Sampler::Snapshot& s, const QList<RunningApp>& running)
{
    m_reading = s;
    // Only the stored copy loses its processes; buildApps below still reads them from s.
    m_reading.processes.reset();
    emit changed();

    m_history.append(
        Sample{m_tick, s.cpu, double(s.memoryUsed) / double(std::max<quint64>(m_memoryTotal, 1)), s.up, s.down});
    // 60 samples taken 2 seconds apart cover 120 seconds.
    while (m_history.size() > historyLimit)
        m_history.removeFirst();
    emit historyChanged();

    if (s.processes) {
        m_apps = buildApps(*s.processes, running);
        m_appsRead = true;
        emit appsChanged();
    }
}

QList<AppUsage> SystemMonitor::buildApps(const QList<Sampler::Process>& processes, const QList<RunningApp>& running)
{
    QHash<qint32, RunningApp> byPid;
    for (const RunningApp& app : running)
        byPid.insert(app.pid, app);
    const QHash<qint32, qint32> owners = RunningAppList::owners(processes, running);

    // QHash has no stable iteration order, so owners are kept in the order first met; the stable
    // sort below then leaves equal sums in that order.
    QList<qint32> order;
    QHash<qint32, quint64> sums;
    for (const Sampler::Process& p : processes) {
        const auto owner = owners.constFind(p.pid);
        if (owner == owners.constEnd())
            continue;
        auto it = sums.find(*owner);
        if (it == sums.end()) {
            order.append(*owner);
            sums.insert(*owner, p.footprint);
        } else {
            *it += p.footprint;
        }
    }

    QList<AppUsage> apps;
    for (qint32 pid : order) {
        AppUsage usage{byPid.value(pid), sums.value(pid)};
        // The limit applies to the sum, not to one process: two of 150,000,000 and 60,000,000
        // bytes together list a Prohibited application.
        if (usage.app.policy != RunningApp::Policy::Prohibited || usage.bytes > backgroundListingBytes)
            apps.append(usage);
    }
    std::stable_sort(apps.begin(), apps.end(), [](const AppUsage& a, const AppUsage& b) { return a.bytes > b.bytes; });
    return apps;
}
