#include "PhoneTools.h"

#include <limits>

namespace PhoneTools {

QThreadPool& pool()
{
    // Kept for the life of the process; threads idle for 30 s are let go.
    static QThreadPool& instance = []() -> QThreadPool& {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::numeric_limits<int>::max());
        return *p;
    }();
    return instance;
}

void start(std::function<void()> job)
{
    pool().start(std::move(job));
}

} // namespace PhoneTools
