#include "Sampler.h"

Sampler::Sampler(Clock clock) : m_clock(std::move(clock)) {}
Sampler::Snapshot Sampler::snapshot(bool includeProcesses)
{
    Snapshot s;
    if (includeProcesses)
        s.processes = QList<Process>{};
    return s;
}
quint64 Sampler::readMemoryTotal() { return 0; }
