#include "Workers.h"

#include "Pools.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <thread>

#include <sched.h>

namespace Workers {

namespace {

// Helpers not taken now. A helper counts as taken from the moment a team takes it
// until the team has waited for it, so the pool below always has a thread for a
// helper that was granted.
std::atomic<int>& available()
{
    static std::atomic<int> count{capacity()};
    return count;
}

int take(int wanted)
{
    std::atomic<int>& free = available();
    for (int left = free.load(); wanted > 0 && left > 0;) {
        const int grab = std::min(wanted, left);
        if (free.compare_exchange_weak(left, left - grab))
            return grab;
    }
    return 0;
}

QThreadPool* pool()
{
    static QThreadPool* helpers = &Pools::make(std::max(1, capacity()));
    return helpers;
}

} // namespace

int capacity()
{
    static const int helpers = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
            ? CPU_COUNT(&allowed)
            : int(std::thread::hardware_concurrency());
        return std::clamp(cores, 1, 8) - 1;
    }();
    return helpers;
}

Team::Team(int helpers, std::function<void()> loop)
    : m_loop(std::move(loop))
    , m_started(take(helpers))
{
    for (int i = 0; i < m_started; ++i) {
        pool()->start([this] {
            m_loop();
            m_done.release();
        });
    }
}

Team::~Team()
{
    m_done.acquire(m_started);
    available() += m_started;
}

bool startOne(std::function<void()> task)
{
    if (take(1) == 0)
        return false;
    pool()->start([task = std::move(task)] {
        task();
        ++available();
    });
    return true;
}

void run(int helpers, const std::function<void()>& loop)
{
    Team team(helpers, loop);
    loop();
}

} // namespace Workers
