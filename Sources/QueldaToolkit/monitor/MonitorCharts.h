#pragma once

#include "SystemMonitor.h"

class QAbstractAxis;
class QChart;
class QChartView;
class QValueAxis;

// The one look of the monitor's charts: no background or margins of their own, a
// small legend below, quiet axis labels and grid lines, and the samples' ids along
// a hidden time axis.
namespace MonitorCharts {

// A chart in that look, shown by `view` (which takes it).
QChart* install(QChartView* view);
void styleAxis(QAbstractAxis* axis, const QPalette& palette);
// The hidden time axis covering the history's ids (one step when it holds one sample).
void follow(QValueAxis* time, const QList<SystemMonitor::Sample>& history);

} // namespace MonitorCharts
