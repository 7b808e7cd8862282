/*
 * Filters the process, port and traffic lists for a search text, copying the entries that match
 * and leaving the input lists untouched.
 */
#include "ProcessListing.h"

#include <algorithm>

namespace ProcessListing {

// Numbers are matched as text too: the query "12" finds the process 512.
bool matches(const QString& text, const QString& query)
{
    return query.isEmpty() || text.contains(query, Qt::CaseInsensitive);
}

QList<ProcInfo> processes(const QList<ProcInfo>& all, const QString& query, bool byMemory)
{
    QList<ProcInfo> shown;
    for (const ProcInfo& p : all)
        if (matches(p.name(), query) || matches(QString::number(p.pid), query))
            shown.append(p);
    // Sorted before the cut below, so that the entries left out are the smallest ones. Without a
    // stable sort, rows with equal figures could change places between two refreshes.
    std::stable_sort(shown.begin(), shown.end(), [byMemory](const ProcInfo& a, const ProcInfo& b) {
        return byMemory ? a.memory > b.memory : a.cpu > b.cpu;
    });
    if (shown.size() > maxProcesses)
        shown.resize(maxProcesses);
    return shown;
}

QList<PortInfo> ports(const QList<PortInfo>& all, const QString& query)
{
    QList<PortInfo> shown;
    for (const PortInfo& p : all)
        if (matches(p.port(), query) || matches(p.command, query) || matches(p.address, query))
            shown.append(p);
    return shown;
}

QList<TrafficInfo> traffic(const QList<TrafficInfo>& all, const QString& query)
{
    QList<TrafficInfo> shown;
    for (const TrafficInfo& t : all)
        if (matches(t.name, query))
            shown.append(t);
    return shown;
}

} // namespace ProcessListing
