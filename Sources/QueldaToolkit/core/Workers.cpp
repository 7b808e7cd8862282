#include "Workers.h"

#include <QThreadPool>

#include <algorithm>
#include <thread>

namespace Workers {

namespace {

QThreadPool* pool()
{
    // Kept for the life of the process; its idle threads expire on their own.
    static QThreadPool* helpers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, capacity()));
        return p;
    }();
    return helpers;
}

} // namespace

int capacity()
{
    static const int helpers = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency()))) - 1;
    return helpers;
}

Team::Team(int helpers, std::function<void()> loop)
    : m_loop(std::move(loop))
{
    if (capacity() == 0)
        return;
    for (int i = 0; i < helpers; ++i) {
        if (!pool()->tryStart([this] {
                m_loop();
                m_done.release();
            }))
            break;
        ++m_started;
    }
}

Team::~Team()
{
    m_done.acquire(m_started);
}

void run(int helpers, const std::function<void()>& loop)
{
    Team team(helpers, loop);
    loop();
}

} // namespace Workers
