#include "PhoneTools.h"

#include "Pools.h"

#include <limits>

namespace PhoneTools {

QThreadPool& pool()
{
    static QThreadPool& instance = Pools::make(std::numeric_limits<int>::max());
    return instance;
}

void start(std::function<void()> job)
{
    pool().start(std::move(job));
}

} // namespace PhoneTools
