#pragma once

#include "ProcessMonitor.h"

#include <QList>
#include <QString>

// What the processes page shows of the model's lists for a search text: the
// entries whose texts contain it (any case), processes sorted and capped.
namespace ProcessListing {

// Processes shown at most; the rest of a long list is left out.
constexpr int maxProcesses = 200;

// A plain substring test without regard to case; an empty query matches all.
bool matches(const QString& text, const QString& query);

// By name or pid; largest processor share (or memory) first, ties in model order.
QList<ProcInfo> processes(const QList<ProcInfo>& all, const QString& query, bool byMemory);
// By port, command or address, in the model's order.
QList<PortInfo> ports(const QList<PortInfo>& all, const QString& query);
// By name, in the model's order.
QList<TrafficInfo> traffic(const QList<TrafficInfo>& all, const QString& query);

} // namespace ProcessListing
