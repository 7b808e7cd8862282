#include "Pools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

// Pool threads carry their pool's name; the threads of Qt's own pools (host name
// lookups) are "Thread (pooled)".
const QString poolThread = QStringLiteral("Quelda pool");

struct Registry {
    QMutex mutex;
    std::vector<QThreadPool*> pools;
};

// Never destroyed, like the pools it lists: a job still ending while the process
// exits must find its pool.
Registry& registry()
{
    static auto* instance = new Registry;
    return *instance;
}

std::vector<QThreadPool*> all()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::vector<QThreadPool*> pools{QThreadPool::globalInstance()};
    pools.insert(pools.end(), r.pools.begin(), r.pools.end());
    return pools;
}

// Whether a thread of a pool may still exist. A pool lets a thread go once its last
// job returned, but the thread then still tears down its thread-local state, which
// must not overlap the end of the process. When a thread ends just as the kernel
// lists the process's threads, the list stops there and leaves out the threads
// after it, so a list that does not hold every thread counted is no answer.
bool poolThreadsLeft()
{
    const int count = Pools::threadCount();
    const QByteArray ours = poolThread.toUtf8();
    const QString tasks = QStringLiteral("/proc/self/task/");
    const QStringList listed = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (count >= 0 && listed.size() != count)
        return true;
    for (const QString& task : listed) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (comm.read(64).trimmed() == ours)
            return true;
    }
    return false;
}

} // namespace

namespace Pools {

void nameGlobalPool()
{
    QThreadPool::globalInstance()->setObjectName(poolThread);
}

int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

QThreadPool& make(int maxThreads)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(poolThread);
    pool->setMaxThreadCount(maxThreads);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.pools.push_back(pool);
    return *pool;
}

QThreadPool& tasks()
{
    // As many tasks at once as Qt's pool would run, but never fewer than four: many
    // of them spend their time waiting on a tool or a device.
    static QThreadPool& pool = make(std::max(QThread::idealThreadCount(), 4));
    return pool;
}

bool idle()
{
    const std::vector<QThreadPool*> pools = all();
    return std::all_of(pools.begin(), pools.end(), [](QThreadPool* pool) { return pool->activeThreadCount() == 0; });
}

bool drain(int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    // A job may start another on a pool already waited for in this round, so the
    // rounds go on until two in a row found every pool idle before waiting on it.
    for (int quietRounds = 0; quietRounds < 2;) {
        bool quiet = true;
        for (QThreadPool* pool : all()) {
            quiet = quiet && pool->activeThreadCount() == 0;
            // Waiting without a limit also ends the pool's idle threads.
            if (!pool->waitForDone(deadline.isForever() ? -1 : int(std::max<qint64>(deadline.remainingTime(), 0))))
                return false;
        }
        quietRounds = quiet ? quietRounds + 1 : 0;
    }
    nameGlobalPool();
    while (poolThreadsLeft()) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace Pools
