/*
 * Leases queue by ticket under one mutex: the constructor sleeps until its number is served and
 * its bytes fit, then adds them to the shared count. The destructor subtracts the same bytes. Both
 * wake every sleeper, because a single wake-up could reach a ticket whose turn has not come.
 */
#include "DecodeBudget.h"

#include <algorithm>

DecodeBudget::DecodeBudget(qint64 bytes)
    : m_bytes(bytes)
{
}

DecodeBudget& DecodeBudget::shared()
{
    static DecodeBudget budget(sharedBytes);
    return budget;
}

DecodeBudget::Lease::Lease(DecodeBudget& budget, qint64 bytes)
    : m_budget(budget)
    , m_bytes(std::max<qint64>(0, bytes))
{
    std::unique_lock lock(budget.m_mutex);
    const quint64 ticket = budget.m_nextTicket++;
    // A decode larger than the budget waits for an empty budget, so it is alone.
    budget.m_freed.wait(lock, [&] {
        // With 200 of 256 bytes held, a request for 100 sleeps, and a later one for 10 sleeps
        // behind it.
        return ticket == budget.m_serving && (budget.m_inFlight == 0 || budget.m_inFlight + m_bytes <= budget.m_bytes);
    });
    ++budget.m_serving;
    budget.m_inFlight += m_bytes;
    budget.m_peak = std::max(budget.m_peak, budget.m_inFlight);
    lock.unlock();
    // The next in line may fit beside this one.
    budget.m_freed.notify_all();
}

DecodeBudget::Lease::~Lease()
{
    {
        std::lock_guard lock(m_budget.m_mutex);
        m_budget.m_inFlight -= m_bytes;
    }
    m_budget.m_freed.notify_all();
}

qint64 DecodeBudget::inFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

qint64 DecodeBudget::peak() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

int DecodeBudget::waiting() const
{
    std::lock_guard lock(m_mutex);
    // Equal counters mean that every ticket issued has been granted.
    return int(m_nextTicket - m_serving);
}
